import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './App';
import './index.css';

// Keeps the key-page opener in a chunk of its own.
export function openKeyPage(url: string): Promise<void> {
  return import('./lazy-open').then((m) => m.open(url));
}

// Module scripts run once the document has been parsed, and only once per page.
const container = document.getElementById('root');
if (!container) throw new Error('the page has no element with the id "root"');

createRoot(container).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
