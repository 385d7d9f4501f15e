import { describe, expect, it } from 'vitest';
import { classifyTargetApp } from './classify';

const PDF = 'PDF reader - text cannot be replaced. Use Popup mode (Ctrl+Alt+P) instead.';
const IMAGE = 'Image viewer - no text to replace. Use Popup mode.';
const MEDIA = 'Media player - no text to replace. Use Popup mode.';
const MESSAGING =
  'Messaging app - selection lost after copy. Use Popup mode (Ctrl+Alt+P) to copy translation manually.';
const EDITABLE = 'Browser with editable content - will try replace with fallback to popup.';
const READONLY = 'Browser viewing article - text cannot be replaced. Use Popup mode (Ctrl+Alt+P) instead.';

describe('classifyTargetApp', () => {
  it.each([
    // plain applications, including words that count only in browser names
    ['', 'replaceable', ''],
    ['TextEdit', 'replaceable', ''],
    ['Mail', 'replaceable', ''],
    ['Notes', 'replaceable', ''],
    ['Visual Studio Code', 'replaceable', ''],
    // one name per group
    ['Adobe Acrobat Reader', 'non_replaceable', PDF],
    ['Preview PDF', 'non_replaceable', PDF],
    ['Photos', 'non_replaceable', IMAGE],
    ['VLC', 'non_replaceable', MEDIA],
    ['Windows Media Player', 'non_replaceable', MEDIA],
    ['SLACK', 'non_replaceable', MESSAGING],
    ['Telegram', 'non_replaceable', MESSAGING],
    // plain substrings match inside other words
    ['Adobe Photoshop 2024', 'non_replaceable', IMAGE],
    ['Timeline', 'non_replaceable', MESSAGING],
    ['OmniOutliner', 'non_replaceable', MESSAGING],
    ['Archive Utility', 'browser_readonly', READONLY],
    ['Knowledge Base', 'browser_readonly', READONLY],
    // browsers
    ['Google Chrome', 'browser_readonly', READONLY],
    ['Safari', 'browser_readonly', READONLY],
    ['Firefox', 'browser_readonly', READONLY],
    ['Safari - Compose', 'browser_editable', EDITABLE],
    ['Firefox Mail', 'browser_editable', EDITABLE],
    ['Brave - docs.google.com', 'browser_editable', EDITABLE],
    ['Chrome chat.openai.com', 'browser_editable', EDITABLE],
    ['Opera poe.com', 'browser_editable', EDITABLE],
    ['Vivaldi you.com', 'browser_editable', EDITABLE],
    ['Chrome github.dev', 'browser_editable', EDITABLE],
    ['Chrome AI Studio', 'browser_editable', EDITABLE],
    // the first group that matches decides
    ['Chrome PDF Viewer', 'non_replaceable', PDF],
    ['Slack Photos', 'non_replaceable', IMAGE],
    ['Chrome - YouTube Editor', 'non_replaceable', MEDIA],
    ['Discord in Chrome', 'non_replaceable', MESSAGING],
    // upper case does not matter
    ['GOOGLE CHROME — GMAIL', 'browser_editable', EDITABLE],
  ])('%j is %s', (name, type, reason) => {
    expect(classifyTargetApp(name)).toEqual({ type, reason });
  });
});
