// Whether the saved settings changed since the last real scan or preview (so the next scan may click
// other things than the last one), and what those settings will click: the summary of the last
// preview made with exactly these settings, kept in this browser, and the rules themselves.
import type { ClickSummary } from "./clicks";

const LAST_RUN_KEY = "gemsight.settingsAtLastRun";
const PREVIEWS_KEY = "gemsight.previewsBySettings";
const DISMISSED_KEY = "gemsight.settingsChangeSeen";
// Previews remembered, newest last.
const MAX_PREVIEWS = 5;

// A text that is the same for equal settings whatever the order of their keys.
export function settingsFingerprint(setting: unknown): string {
  const sorted = (value: unknown): unknown => {
    if (Array.isArray(value)) return value.map(sorted);
    if (value !== null && typeof value === "object") {
      return Object.fromEntries(
        Object.keys(value)
          .sort()
          .map((key) => [key, sorted((value as Record<string, unknown>)[key])]),
      );
    }
    return value;
  };
  return JSON.stringify(sorted(setting));
}

export interface SettingsChangeStore {
  lastRun: string | null;
  previews: [string, ClickSummary][];
  dismissed: string | null;
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function read<T>(key: string, fallback: T, valid: (value: unknown) => boolean): T {
  try {
    const text = storage()?.getItem(key);
    if (text === null || text === undefined) return fallback;
    const value: unknown = JSON.parse(text);
    return valid(value) ? (value as T) : fallback;
  } catch {
    return fallback;
  }
}

function write(key: string, value: unknown): void {
  try {
    storage()?.setItem(key, JSON.stringify(value));
  } catch {
    // Private mode without storage: remembered for this page only.
  }
}

export function loadSettingsChangeStore(): SettingsChangeStore {
  return {
    lastRun: read<string | null>(LAST_RUN_KEY, null, (v) => typeof v === "string"),
    previews: read<[string, ClickSummary][]>(PREVIEWS_KEY, [], (v) => Array.isArray(v)),
    dismissed: read<string | null>(DISMISSED_KEY, null, (v) => typeof v === "string"),
  };
}

// A scan or a preview started with these settings.
export function noteRun(store: SettingsChangeStore, fingerprint: string): void {
  store.lastRun = fingerprint;
  write(LAST_RUN_KEY, fingerprint);
}

// A preview made with these settings walked to its end and would have clicked this.
export function notePreview(store: SettingsChangeStore, fingerprint: string, summary: ClickSummary): void {
  store.previews = [...store.previews.filter(([key]) => key !== fingerprint), [fingerprint, summary] as [string, ClickSummary]].slice(
    -MAX_PREVIEWS,
  );
  write(PREVIEWS_KEY, store.previews);
}

// The player saw the change and chose to go on without a preview.
export function noteDismissed(store: SettingsChangeStore, fingerprint: string): void {
  store.dismissed = fingerprint;
  write(DISMISSED_KEY, fingerprint);
}

export interface SettingsChangeView {
  show: boolean;
  // What the last preview with exactly these settings would have clicked, if one was made.
  preview: ClickSummary | null;
}

// Shown only when a scan or preview ran before with other saved settings, and the player has not
// already waved this change through.
export function settingsChangeView(store: SettingsChangeStore, fingerprint: string | null): SettingsChangeView {
  if (fingerprint === null || store.lastRun === null || store.lastRun === fingerprint || store.dismissed === fingerprint) {
    return { show: false, preview: null };
  }
  const preview = store.previews.find(([key]) => key === fingerprint)?.[1] ?? null;
  return { show: true, preview };
}
