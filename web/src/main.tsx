import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './index.css';

// Until the pages arrive the root only names the program.
function AppRoot() {
  return <h1 className="p-4 text-lg font-semibold">Tolkiva</h1>;
}

// Keeps the key-page opener in a chunk of its own.
export function openKeyPage(url: string): Promise<void> {
  return import('./lazy-open').then((m) => m.open(url));
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
