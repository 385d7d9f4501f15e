// User notifications and the job's one way to wait.

import { notification } from './shell';
import { APP_CONFIG } from './tables';

/**
 * Posts a notification titled with the product name, asking for permission
 * first when needed. Never fails: a refusal is silent, a service failure is
 * one warning, and the caller goes on either way.
 */
export async function notifyUser(title: string, body: string): Promise<void> {
  try {
    let permitted = await notification.isPermissionGranted();
    if (!permitted) permitted = (await notification.requestPermission()) === 'granted';
    if (!permitted) return;
    await notification.notify(`${APP_CONFIG.APP_NAME}: ${title}`, body);
  } catch (error) {
    console.warn('[Notify] Failed to send notification:', error);
  }
}

/** Waits `ms` milliseconds; every delay of the job goes through here so tests can drive time. */
export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => {
    setTimeout(resolve, ms);
  });
}
