// Rules of the screenshot page: the title the server accepts, and the preview's refresh rates.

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
