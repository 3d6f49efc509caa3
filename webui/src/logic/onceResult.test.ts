import { describe, expect, test } from "vitest";
import { clicksText } from "../i18n/taskWords";
import { setLocale } from "../i18n";
import { applyEvent, initialDashboardState, type EssenceEvent, type GemsightEvent } from "./events";
import { onceResult } from "./onceResult";

// An essence event as the one-shot recognition sends it: no grid position, marked as not clicked.
function onceEssence(overrides: Partial<EssenceEvent> & Record<string, unknown> = {}): EssenceEvent {
  return {
    type: "essence",
    page: 0,
    row: 0,
    column: 0,
    stats: ["attr_str", null, "skill_a"],
    levels: [3, null, 1],
    rarity: "5",
    locked: false,
    deprecated: false,
    quality: "treasure",
    matched_weapons: ["wpn_1"],
    actions: ["lock"],
    dry_run: true,
    reason: "这个基质是宝藏",
    ...overrides,
  };
}

function run(events: GemsightEvent[]) {
  const state = initialDashboardState();
  events.forEach((event, i) => applyEvent(state, event, 1000 * i));
  return state;
}

const started = (task_type: string): GemsightEvent => ({ type: "task_started", task_type }) as GemsightEvent;
const finished = (task_type: string, total = 0): GemsightEvent =>
  ({ type: "task_finished", task_type, reason: "completed", total }) as GemsightEvent;

describe("onceResult", () => {
  const cases: ["zh-CN" | "en", Partial<EssenceEvent>, string][] = [
    ["zh-CN", { locked: false, actions: ["lock"] }, "将锁定"],
    ["zh-CN", { locked: true, quality: "trash", actions: ["lock"] }, "将解锁"],
    ["en", { locked: false, actions: ["lock"] }, "would lock"],
    ["en", { locked: true, quality: "trash", actions: ["lock"] }, "would unlock"],
  ];
  test.each(cases)("%s: the recognised essence with what a scan would click (%j)", (which, overrides, words) => {
    setLocale(which);
    const state = run([started("recognize_once"), onceEssence(overrides), finished("recognize_once")]);
    const result = onceResult(state);
    expect(result).not.toBeNull();
    expect(result?.essence.stats).toEqual(["attr_str", null, "skill_a"]);
    expect(result?.noVerdict).toBeNull();
    expect(result?.wouldClick).toEqual(["lock"]);
    expect(clicksText(result!.wouldClick, result!.essence, result!.essence.wouldOnly).toLowerCase()).toContain(words);
    // The finished line counts the essence the recognition saw, not "0".
    expect(state.task.total).toBe(1);
  });

  test("even an event without the preview mark reads as would-be clicks", () => {
    setLocale("en");
    const result = onceResult(run([started("recognize_once"), onceEssence({ dry_run: false })]));
    expect(result?.essence.wouldOnly).toBe(true);
    expect(clicksText(result!.wouldClick, result!.essence, true).toLowerCase()).toContain("would lock");
  });

  test.each([
    ["unreadable", "unreadable"],
    ["uncertain_state", "uncertain_state"],
    ["non_five_star", null],
    ["", null],
  ])("a skip because of %j says why there is no verdict", (skipReason, noVerdict) => {
    const event = onceEssence({ quality: "skip", actions: [], skip_reason: skipReason });
    expect(onceResult(run([started("recognize_once"), event]))?.noVerdict).toBe(noVerdict);
  });

  test("no card without a recognition's essence: another task's rows or a recognition that read nothing", () => {
    expect(onceResult(run([started("essence"), onceEssence()]))).toBeNull();
    expect(onceResult(run([started("recognize_once"), finished("recognize_once")]))).toBeNull();
    expect(onceResult(initialDashboardState())).toBeNull();
  });
});
