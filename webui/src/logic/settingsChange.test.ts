import { beforeEach, describe, expect, it } from "vitest";
import { loadSettingsChangeStore, noteDismissed, notePreview, noteRun, settingsChangeView, settingsFingerprint } from "./settingsChange";

const memory = new Map<string, string>();
beforeEach(() => {
  memory.clear();
  globalThis.localStorage = {
    getItem: (key: string) => memory.get(key) ?? null,
    setItem: (key: string, value: string) => void memory.set(key, value),
    removeItem: (key: string) => void memory.delete(key),
    clear: () => memory.clear(),
    key: () => null,
    length: 0,
  } as Storage;
});

const summary = { lock: 3, unlock: 1, deprecate: 0, undeprecate: 0, other: 0, skipped: 2, unconfirmed: 0 };

describe("settings changed since the last run", () => {
  it("the fingerprint ignores key order and sees every value", () => {
    expect(settingsFingerprint({ a: 1, b: [{ x: 1, y: null }] })).toBe(settingsFingerprint({ b: [{ y: null, x: 1 }], a: 1 }));
    expect(settingsFingerprint({ a: 1 })).not.toBe(settingsFingerprint({ a: 2 }));
  });

  it("shown only after a run with other settings, until waved through, with that settings' preview", () => {
    const store = loadSettingsChangeStore();
    // nothing ran yet: the first-run guide speaks then
    expect(settingsChangeView(store, "A").show).toBe(false);
    noteRun(store, "A");
    expect(settingsChangeView(store, "A").show).toBe(false);
    expect(settingsChangeView(store, "B")).toEqual({ show: true, preview: null });
    expect(settingsChangeView(store, null).show).toBe(false);

    // a preview of B: the change is seen, and its summary is kept for B
    noteRun(store, "B");
    notePreview(store, "B", summary);
    expect(settingsChangeView(store, "B").show).toBe(false);
    // back to A after a scan with B, then to B again: B's preview is offered
    noteRun(store, "A");
    expect(settingsChangeView(store, "B")).toEqual({ show: true, preview: summary });

    noteDismissed(store, "B");
    expect(settingsChangeView(store, "B").show).toBe(false);
    expect(settingsChangeView(store, "C").show).toBe(true);
  });

  it("survives a reload, keeps a few previews, and takes broken storage for nothing", () => {
    const store = loadSettingsChangeStore();
    noteRun(store, "A");
    for (const key of ["1", "2", "3", "4", "5", "6"]) notePreview(store, key, summary);
    const again = loadSettingsChangeStore();
    expect(again.lastRun).toBe("A");
    expect(again.previews.map(([key]) => key)).toEqual(["2", "3", "4", "5", "6"]);
    memory.set("gemsight.previewsBySettings", "{not json");
    memory.set("gemsight.settingsAtLastRun", "42");
    expect(loadSettingsChangeStore()).toEqual({ lastRun: null, previews: [], dismissed: null });
  });
});
