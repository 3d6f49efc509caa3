// Rules of the screenshot page: the title the server accepts, the preview's refresh rates and how it
// waits for a missing game window, and where a saved picture is served.

// The server takes one or more ASCII letters, digits or hyphens.
export function isValidTitle(title: string): boolean {
  return /^[a-zA-Z0-9-]+$/.test(title);
}

// Preview refresh intervals offered, in milliseconds; 0 turns the preview off.
export const PREVIEW_INTERVALS_MS = [0, 5000, 2000, 1000, 500, 200] as const;
export type PreviewInterval = (typeof PREVIEW_INTERVALS_MS)[number];

// The preview's size: the game's aspect at a width that fits the page, never upscaled beyond 1920.
export function previewSize(availableWidth: number): { width: number; height: number } {
  const width = Math.max(320, Math.min(1920, Math.round(availableWidth)));
  return { width, height: Math.round((width * 9) / 16) };
}

// While the game window is missing the preview asks the preflight (whose window check logs nothing)
// instead of the capture endpoint, whose guard logs an error for every request without a game window;
// at this pace at the fastest, and captures again once the window is found.
export const MISSING_WINDOW_RECHECK_MS = 3000;

// A saved picture, served by the name the save answered.
export function savedScreenshotUrl(fileName: string): string {
  return `api/screenshots/${encodeURIComponent(fileName)}`;
}
