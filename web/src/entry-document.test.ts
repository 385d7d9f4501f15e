// The entry document as written; Vite only rewrites its script address.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const html = readFileSync(resolve(__dirname, '../index.html'), 'utf8');
const doc = new DOMParser().parseFromString(html, 'text/html');

describe('index.html', () => {
  it('is titled "Parlune", in English and UTF-8, with the viewport of the page', () => {
    expect(doc.title).toBe('Parlune');
    expect(doc.documentElement.lang).toBe('en');
    expect(doc.querySelector('meta[charset]')?.getAttribute('charset')).toBe('UTF-8');
    expect(doc.querySelector('meta[name="viewport"]')?.getAttribute('content')).toBe(
      'width=device-width, initial-scale=1.0',
    );
  });

  it('gives the page one empty root and loads the script as a module', () => {
    const root = doc.getElementById('root');
    expect(root?.childNodes.length).toBe(0);
    expect(doc.querySelector('script')?.getAttribute('type')).toBe('module');
  });
});
