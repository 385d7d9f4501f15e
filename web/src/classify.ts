// Decides from the target application's name whether the job may paste its
// result over the selection. Names are matched by plain substrings of the
// lower-cased name, so "Photoshop" counts as an image viewer ("photos"):
// over-matching only costs a popup instead of a paste.

export type AppType = 'replaceable' | 'non_replaceable' | 'browser_editable' | 'browser_readonly';

export interface AppClassification {
  type: AppType;
  /** Shown to the user when the result cannot be pasted; empty for "replaceable". */
  reason: string;
}

interface Group {
  words: readonly string[];
  reason: string;
}

// Tested in this order; the first group with a matching word decides.
const NON_REPLACEABLE: readonly Group[] = [
  {
    words: ['acrobat', 'pdf', 'foxit', 'sumatra', 'evince'],
    reason: 'PDF reader - text cannot be replaced. Use Popup mode (Ctrl+Alt+P) instead.',
  },
  {
    words: ['photos', 'irfanview', 'xnview', 'picasa', 'lightroom'],
    reason: 'Image viewer - no text to replace. Use Popup mode.',
  },
  {
    words: ['vlc', 'mpv', 'media player', 'spotify', 'youtube'],
    reason: 'Media player - no text to replace. Use Popup mode.',
  },
  {
    words: ['whatsapp', 'telegram', 'discord', 'slack', 'messenger', 'signal', 'line', 'wechat'],
    reason: 'Messaging app - selection lost after copy. Use Popup mode (Ctrl+Alt+P) to copy translation manually.',
  },
];

const BROWSER_WORDS = ['chrome', 'firefox', 'edge', 'brave', 'opera', 'safari', 'vivaldi', 'arc'];

// Words in a browser's name (its window title) that suggest an editable page.
const EDITABLE_CONTENT_WORDS = [
  'compose',
  'edit',
  'write',
  'draft',
  'new message',
  'reply',
  'docs.google',
  'notion',
  'mail',
  'gmail',
  'outlook',
  'email',
  'chatgpt',
  'claude',
  'gemini',
  'bard',
  'copilot',
  'perplexity',
  'openai',
  'anthropic',
  'chat.openai',
  'poe.com',
  'you.com',
  'aistudio',
  'ai studio',
  'deepseek',
  'mistral',
  'huggingface',
  'codepen',
  'codesandbox',
  'stackblitz',
  'replit',
  'github.dev',
  'vscode',
  'codespace',
];

const BROWSER_EDITABLE_REASON = 'Browser with editable content - will try replace with fallback to popup.';
const BROWSER_READONLY_REASON =
  'Browser viewing article - text cannot be replaced. Use Popup mode (Ctrl+Alt+P) instead.';

function containsAny(name: string, words: readonly string[]): boolean {
  return words.some((word) => name.includes(word));
}

export function classifyTargetApp(appName: string): AppClassification {
  const name = appName.toLowerCase();
  for (const group of NON_REPLACEABLE) {
    if (containsAny(name, group.words)) return { type: 'non_replaceable', reason: group.reason };
  }
  if (containsAny(name, BROWSER_WORDS)) {
    return containsAny(name, EDITABLE_CONTENT_WORDS)
      ? { type: 'browser_editable', reason: BROWSER_EDITABLE_REASON }
      : { type: 'browser_readonly', reason: BROWSER_READONLY_REASON };
  }
  return { type: 'replaceable', reason: '' };
}
