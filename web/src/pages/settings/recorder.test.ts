import { describe, expect, it } from 'vitest';
import { partsFromKeyEvent, type KeyState } from './recorder';

const key = (k: string, mods: Partial<KeyState> = {}): KeyState => ({
  key: k,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('partsFromKeyEvent', () => {
  it.each([
    ['Command with t', key('t', { metaKey: true }), ['CommandOrControl', 'T']],
    ['Control, Shift and K', key('K', { ctrlKey: true, shiftKey: true }), ['Control', 'Shift', 'K']],
    ['Command and Control with x: Control dropped', key('x', { metaKey: true, ctrlKey: true }), ['CommandOrControl', 'X']],
    ['all modifiers in the stored order', key('p', { shiftKey: true, altKey: true, metaKey: true }), ['CommandOrControl', 'Alt', 'Shift', 'P']],
    ['Option with the character it produces', key('†', { altKey: true }), ['Alt', '†']],
    ['a named key by its name', key('F5', { metaKey: true }), ['CommandOrControl', 'F5']],
    ['Escape with a modifier', key('Escape', { shiftKey: true }), ['Shift', 'Escape']],
    ['a modifier key alone', key('Meta', { metaKey: true }), ['CommandOrControl']],
    ['two modifiers without a key', key('Shift', { metaKey: true, shiftKey: true }), ['CommandOrControl', 'Shift']],
    ['a plain key', key('t'), ['T']],
  ])('%s', (_case, event, parts) => {
    expect(partsFromKeyEvent(event)).toEqual(parts);
  });
});
