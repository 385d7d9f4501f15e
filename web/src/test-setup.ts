// Vitest set-up shared by every page test.
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Test globals are off, so Testing Library cannot unmount on its own.
afterEach(() => {
  cleanup();
});
