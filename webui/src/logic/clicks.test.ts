import { describe, expect, it } from "vitest";
import { clickLabel, isUnconfirmed, summarizeClicks } from "./clicks";

describe("clickLabel", () => {
  // Both buttons toggle: the state before the click says whether it locked or unlocked.
  it.each([
    ["lock", false, null, false, { group: "done", key: "lock" }],
    ["lock", true, null, false, { group: "done", key: "unlock" }],
    ["deprecate", null, false, false, { group: "done", key: "deprecate" }],
    ["deprecate", null, true, false, { group: "done", key: "undeprecate" }],
    ["CLICK_LOCK", true, false, false, { group: "done", key: "unlock" }],
    ["CLICK_ABANDON", false, false, true, { group: "would", key: "deprecate" }],
    ["lock", false, false, true, { group: "would", key: "lock" }],
    ["lock", true, false, true, { group: "would", key: "unlock" }],
    ["lock", null, null, false, { group: "done", key: "toggleLock" }],
    ["deprecate", undefined, undefined, true, { group: "would", key: "toggleDeprecate" }],
    ["polish", false, false, false, { group: "raw", text: "polish" }],
    ["toString", false, false, false, { group: "raw", text: "toString" }],
  ] as const)("%s with locked=%s deprecated=%s, preview=%s", (name, locked, deprecated, wouldOnly, label) => {
    expect(clickLabel(name, { locked, deprecated }, wouldOnly)).toEqual(label);
  });
});

describe("unconfirmed clicks", () => {
  // A made click is confirmed only when a later capture showed it; a failed check and one the task
  // stopped before are set apart. A preview's click was never made, whatever its check says.
  it.each([
    [{ clicked: true, verified: true }, false, { group: "done", key: "lock" }],
    [{ clicked: true, verified: false }, false, { group: "unconfirmed", key: "lock" }],
    [{ clicked: true, verified: null }, false, { group: "unconfirmed", key: "lock" }],
    [{ clicked: false, verified: null }, true, { group: "would", key: "lock" }],
    [null, false, { group: "done", key: "lock" }],
  ] as const)("check %j, preview=%s", (check, wouldOnly, label) => {
    expect(clickLabel("lock", { locked: false, deprecated: false }, wouldOnly, check)).toEqual(label);
    expect(isUnconfirmed(check)).toBe(label.group === "unconfirmed");
  });
});

describe("summarizeClicks", () => {
  it("counts each click by its effect, and the skipped essences", () => {
    const essences = [
      { clicks: ["lock"], locked: false, deprecated: false, quality: "treasure" },
      { clicks: ["lock", "deprecate"], locked: true, deprecated: false, quality: "trash" },
      { clicks: ["deprecate"], locked: false, deprecated: true, quality: "treasure" },
      { clicks: [], locked: false, deprecated: false, quality: "skip" },
      { clicks: ["lock"], locked: null, deprecated: null, quality: "skip" },
    ];
    expect(summarizeClicks(essences)).toEqual({ lock: 1, unlock: 1, deprecate: 1, undeprecate: 1, other: 1, skipped: 2, unconfirmed: 0 });
  });

  it("counts a click its check did not confirm apart, never as done", () => {
    const essences = [
      // made and confirmed; made, check failed; made, the task stopped before its check
      { clicks: ["lock", "deprecate"], checks: [{ clicked: true, verified: true }, { clicked: true, verified: false }], locked: false, deprecated: false, quality: "trash" },
      { clicks: ["lock"], checks: [{ clicked: true, verified: null }], locked: true, deprecated: false, quality: "trash" },
      // no check sent for it (a preview's decision, or an older server)
      { clicks: ["lock"], checks: [null], locked: false, deprecated: false, quality: "treasure" },
    ];
    expect(summarizeClicks(essences)).toEqual({ lock: 2, unlock: 0, deprecate: 0, undeprecate: 0, other: 0, skipped: 0, unconfirmed: 2 });
  });
});
