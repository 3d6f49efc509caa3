// What a click on the lock or deprecate button does to an essence. Both buttons toggle, so the same
// button locks an unlocked essence and unlocks a locked one; the state read before the click tells
// which. A preview's clicks were never made and read as "would …".

export type ClickEffect = "lock" | "unlock" | "deprecate" | "undeprecate";

// The engine's button names, and the action type names it may use instead.
const BUTTONS: Record<string, "lock" | "deprecate"> = {
  lock: "lock",
  deprecate: "deprecate",
  CLICK_LOCK: "lock",
  CLICK_ABANDON: "deprecate",
};

export function buttonOf(name: string): "lock" | "deprecate" | null {
  return Object.hasOwn(BUTTONS, name) ? BUTTONS[name]! : null;
}

// The effect of clicking `button` on an essence whose state on that button was `before` (locked for
// the lock button, deprecated for the deprecate button); null when the state was not read.
export function clickEffect(button: "lock" | "deprecate", before: boolean | null | undefined): ClickEffect | null {
  if (before === null || before === undefined) return null;
  if (button === "lock") return before ? "unlock" : "lock";
  return before ? "undeprecate" : "deprecate";
}

// How a click is named on the page: the message group ("done" for a made click a later capture
// confirmed, "unconfirmed" for a made click it did not, "would" for a preview's) and key (an effect,
// or the bare button when the state before is unknown), or the raw name of a button this page does
// not know.
export type ClickLabel =
  | { group: "done" | "would" | "unconfirmed"; key: ClickEffect | "toggleLock" | "toggleDeprecate" }
  | { group: "raw"; text: string };

// What the server says of one made click: whether a later capture showed its effect.
export interface ClickCheck {
  clicked?: boolean;
  verified?: boolean | null;
}

// A click made and not confirmed: its check failed (the button did not change), or the task stopped
// before it was checked. It may not have reached the game.
export function isUnconfirmed(check: ClickCheck | null | undefined): boolean {
  return check?.clicked === true && check.verified !== true;
}

export function clickLabel(
  name: string,
  state: { locked: boolean | null | undefined; deprecated: boolean | null | undefined },
  wouldOnly: boolean,
  check?: ClickCheck | null,
): ClickLabel {
  const button = buttonOf(name);
  if (button === null) return { group: "raw", text: name };
  const effect = clickEffect(button, button === "lock" ? state.locked : state.deprecated);
  return {
    group: wouldOnly ? "would" : isUnconfirmed(check) ? "unconfirmed" : "done",
    key: effect ?? (button === "lock" ? "toggleLock" : "toggleDeprecate"),
  };
}

export interface ClickSummary {
  lock: number;
  unlock: number;
  deprecate: number;
  undeprecate: number;
  // Clicks on a button whose state before was not read.
  other: number;
  skipped: number;
  // Made clicks no later capture confirmed: counted here and under no effect, since they may not
  // have reached the game.
  unconfirmed: number;
}

// What a task's judged essences had clicked (or, in a preview, would have), by effect; a click its
// check did not confirm is counted apart.
export function summarizeClicks(
  essences: readonly {
    clicks: readonly string[];
    checks?: readonly (ClickCheck | null | undefined)[];
    locked: boolean | null | undefined;
    deprecated: boolean | null | undefined;
    quality: string;
  }[],
): ClickSummary {
  const summary: ClickSummary = { lock: 0, unlock: 0, deprecate: 0, undeprecate: 0, other: 0, skipped: 0, unconfirmed: 0 };
  for (const essence of essences) {
    if (essence.quality === "skip") summary.skipped++;
    for (const [index, name] of essence.clicks.entries()) {
      if (isUnconfirmed(essence.checks?.[index])) {
        summary.unconfirmed++;
        continue;
      }
      const label = clickLabel(name, essence, false);
      if (label.group === "raw" || label.key === "toggleLock" || label.key === "toggleDeprecate") summary.other++;
      else summary[label.key]++;
    }
  }
  return summary;
}
