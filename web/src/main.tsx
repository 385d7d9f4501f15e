import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './App';
import './index.css';

// Module scripts run once the document has been parsed, and only once per page.
const container = document.getElementById('root');
if (!container) throw new Error('the page has no element with the id "root"');

createRoot(container).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
