import { describe, expect, it } from "vitest";
import {
  applyEvent,
  filterByQuality,
  formatElapsed,
  initialDashboardState,
  NdjsonReader,
  type EssenceEvent,
  type GemsightEvent,
} from "./events";

function essence(overrides: Partial<EssenceEvent> = {}): EssenceEvent {
  return {
    type: "essence",
    page: 1,
    row: 1,
    column: 1,
    stats: ["attr_str", "sec_crit", "skill_a"],
    levels: [3, 2, 1],
    rarity: "5",
    locked: false,
    deprecated: false,
    quality: "treasure",
    matched_weapons: ["wpn_1"],
    actions: ["lock"],
    ...overrides,
  };
}

function run(events: GemsightEvent[], maxEssences?: number) {
  const state = initialDashboardState();
  events.forEach((event, i) => applyEvent(state, event, 1000 * i, maxEssences));
  return state;
}

describe("NdjsonReader", () => {
  it("reads several compact objects from one frame, skipping blank lines", () => {
    const reader = new NdjsonReader();
    const events = reader.feed('{"type":"task_started","task_type":"essence"}\n\n{"type":"page","page":1,"last":false}\n');
    expect(events.map((e) => e.type)).toEqual(["task_started", "page"]);
  });

  it("counts lines it cannot use instead of failing the stream", () => {
    const reader = new NdjsonReader();
    const events = reader.feed('not json\n{"type":"unknown"}\n[1,2]\nnull\n{"type":"page","page":2,"last":true}\n');
    expect(events).toHaveLength(1);
    expect(reader.rejected).toBe(4);
  });

  it("accepts a frame whose last line has no line break", () => {
    const reader = new NdjsonReader();
    expect(reader.feed('{"type":"page","page":1,"last":false}')).toHaveLength(1);
    expect(reader.feed('{"type":"page","page":2,"last":true}\n')).toHaveLength(1);
  });

  it("joins a line split across frames", () => {
    const reader = new NdjsonReader();
    expect(reader.feed('{"type":"page",')).toHaveLength(0);
    expect(reader.feed('"page":3,"last":false}\n')).toEqual([{ type: "page", page: 3, last: false }]);
    expect(reader.rejected).toBe(0);
  });
});

describe("applyEvent", () => {
  it("follows a whole scan: start, essences, pages, finish", () => {
    const state = run([
      { type: "task_started", task_type: "essence" },
      essence({ row: 1, column: 1 }),
      essence({ row: 1, column: 2, quality: "trash", actions: [] }),
      { type: "page", page: 1, last: false },
      essence({ page: 2, row: 1, column: 1, quality: "skip", matched_weapons: [], actions: [] }),
      { type: "page", page: 2, last: true },
      { type: "task_finished", task_type: "essence", reason: "completed", total: 3, counts: { wpn_1: 2 } },
    ]);
    expect(state.task).toMatchObject({ type: "essence", running: false, reason: "completed", total: 3, startedAt: 0, finishedAt: 6000 });
    expect(state.task.counts).toEqual({ wpn_1: 2 });
    expect(state.essenceCount).toBe(3);
    expect(state.qualityCounts).toEqual({ treasure: 1, trash: 1, skip: 1, restore: 0 });
    expect(state.cell).toEqual({ page: 2, row: 1, column: 1 });
    expect(state.pagesDone).toBe(2);
    expect(state.lastPageReached).toBe(true);
    expect(state.essences.map((e) => e.seq)).toEqual([1, 2, 3]);
    expect(state.essences[0]!.clicks).toEqual(["lock"]);
  });

  it("starts afresh when a new task starts", () => {
    const state = run([
      { type: "task_started", task_type: "essence" },
      essence(),
      { type: "task_finished", task_type: "essence", reason: "stopped", total: 1, counts: {} },
      { type: "task_started", task_type: "delivery_claim" },
      { type: "claim_refresh", count: 4, best_score: 0.42 },
    ]);
    expect(state.essences).toHaveLength(0);
    expect(state.essenceCount).toBe(0);
    expect(state.task).toMatchObject({ type: "delivery_claim", running: true, reason: null });
    expect(state.claim).toEqual({ count: 4, bestScore: 0.42 });
  });

  it("treats essences without a seen start as a running essence task", () => {
    const state = run([essence()]);
    expect(state.task).toMatchObject({ type: "essence", running: true });
  });

  it("keeps at most the given number of rows, dropping the oldest, while still counting all", () => {
    const events: GemsightEvent[] = [{ type: "task_started", task_type: "essence" }];
    for (let i = 0; i < 10; i++) events.push(essence({ column: i }));
    const state = run(events, 4);
    expect(state.essences.map((e) => e.seq)).toEqual([7, 8, 9, 10]);
    expect(state.essenceCount).toBe(10);
  });

  it("reads clicks given as objects", () => {
    const state = run([essence({ actions: [{ type: "CLICK_ABANDON", log_message: "..." }] })]);
    expect(state.essences[0]!.clicks).toEqual(["CLICK_ABANDON"]);
  });

  it("falls back to the counted essences when a finish carries no total", () => {
    const state = run([
      { type: "task_started", task_type: "essence" },
      essence(),
      { type: "task_finished", task_type: "essence", reason: "window_lost" } as GemsightEvent,
    ]);
    expect(state.task.total).toBe(1);
    expect(state.task.counts).toBeNull();
  });
});

describe("previews and undos", () => {
  it("marks a preview's task and every row as decisions not clicked", () => {
    const state = run([
      { type: "task_started", task_type: "essence", dry_run: true },
      essence({ dry_run: true }),
      essence({ actions: [] }),
      { type: "task_finished", task_type: "essence", reason: "completed", total: 2, counts: {} },
    ]);
    expect(state.task).toMatchObject({ type: "essence", dryRun: true, running: false });
    expect(state.essences.map((e) => e.wouldOnly)).toEqual([true, true]);
    // Joining a preview in the middle still knows it for one.
    expect(run([essence({ dry_run: true })]).task).toMatchObject({ running: true, dryRun: true });
    expect(run([{ type: "task_started", task_type: "essence" }, essence()]).essences[0]!.wouldOnly).toBe(false);
  });

  it("counts an undo's restored cells and shows as many in its total as in its table", () => {
    const state = run([
      { type: "task_started", task_type: "undo", source_report: "scan-1" },
      essence({ quality: "restore", locked: true, actions: ["lock"] }),
      essence({ quality: "restore" }),
      essence({ quality: "skip", actions: [] }),
      { type: "task_finished", task_type: "undo", reason: "completed", total: 0, counts: {} },
    ]);
    expect(state.qualityCounts).toEqual({ treasure: 0, trash: 0, skip: 1, restore: 2 });
    expect(state.task.total).toBe(3);
  });

  it("keeps an end reason it does not know, and drops one that is not text", () => {
    const base: GemsightEvent[] = [{ type: "task_started", task_type: "essence" }];
    const finish = (reason: unknown) => ({ type: "task_finished", task_type: "essence", reason, total: 0, counts: {} }) as GemsightEvent;
    expect(run([...base, finish("click_unverified")]).task.reason).toBe("click_unverified");
    expect(run([...base, finish("input_blocked")]).task.reason).toBe("input_blocked");
    expect(run([...base, finish(42)]).task).toMatchObject({ reason: null, running: false });
  });
});

describe("helpers", () => {
  it.each([
    [0, "00:00"],
    [999, "00:00"],
    [61_000, "01:01"],
    [3_600_000 + 5_000, "1:00:05"],
    [-5, "00:00"],
  ])("formatElapsed(%i) = %s", (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });

  it("filters judged essences by verdict", () => {
    const state = run([essence({ quality: "trash" }), essence(), essence({ quality: "trash" })]);
    expect(filterByQuality(state.essences, "trash").map((e) => e.seq)).toEqual([1, 3]);
    expect(filterByQuality(state.essences, "all")).toHaveLength(3);
  });
});

describe("click checks", () => {
  it("keeps each action's check in step with it, and none where the server sent none", () => {
    const state = run([
      { type: "task_started", task_type: "essence" },
      essence({
        actions: ["lock", "deprecate"],
        clicks: [
          { button: "lock", clicked: true, verified: true },
          { button: "deprecate", clicked: true, verified: false },
        ],
      }),
      essence({ actions: ["lock"] }),
    ]);
    expect(state.essences[0]!.checks).toEqual([
      { clicked: true, verified: true },
      { clicked: true, verified: false },
    ]);
    expect(state.essences[1]!.checks).toEqual([null]);
  });
});
