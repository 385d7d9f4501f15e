// Loaded only when the user opens a provider's key page.
import { invoke } from './shell';

export async function open(path: string, withApp?: string): Promise<void> {
  await invoke('shell.opener.open', { path, with: withApp ?? null });
}
