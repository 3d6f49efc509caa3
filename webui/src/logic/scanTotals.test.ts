import { describe, expect, it } from "vitest";
import { applyEvent, initialDashboardState, type GemsightEvent } from "./events";
import { scanTotals, walkEstimateOf } from "./scanTotals";

function essence(page: number, estimate?: unknown): GemsightEvent {
  return {
    type: "essence",
    page,
    row: 1,
    column: 1,
    stats: [],
    levels: [],
    rarity: "5",
    locked: false,
    deprecated: false,
    quality: "trash",
    matched_weapons: [],
    actions: [],
    ...(estimate === undefined ? {} : { estimate }),
  } as GemsightEvent;
}

describe("the walk's estimate", () => {
  it.each([
    [{ pages: 5, essences: 230, about: true }, { pages: 5, essences: 230, about: true }],
    [{ pages: 2, essences: 60, about: false }, { pages: 2, essences: 60, about: false }],
    // no "about" word: taken as estimated
    [{ pages: 2, essences: 60 }, { pages: 2, essences: 60, about: true }],
    [{ pages: 0, essences: 60 }, null],
    [{ pages: "5", essences: 60 }, null],
    [{ pages: 3, essences: -1 }, null],
    [[3, 60], null],
    [null, null],
  ])("%j reads %j", (given, read) => {
    expect(walkEstimateOf(given)).toEqual(read);
  });
});

describe("a running scan's totals", () => {
  it("page of pages, essences of essences and the time left from the pace so far", () => {
    const state = initialDashboardState();
    applyEvent(state, { type: "task_started", task_type: "essence" }, 1000);
    expect(scanTotals(state, 1000)).toBeNull();
    applyEvent(state, essence(1, { pages: 5, essences: 230, about: true }), 2000);
    // one essence: no pace yet
    expect(scanTotals(state, 2000)).toEqual({ page: 1, pages: 5, count: 1, essences: 230, about: true, leftMs: null });
    applyEvent(state, essence(1, { pages: 5, essences: 230, about: true }), 3000);
    applyEvent(state, essence(2, { pages: 4, essences: 220, about: true }), 4000);
    // 3 essences in 4 s from the start: 217 more at 4/3 s each
    const totals = scanTotals(state, 5000);
    expect(totals).toMatchObject({ page: 2, pages: 4, count: 3, essences: 220, about: true });
    expect(totals?.leftMs).toBeCloseTo((217 * 4000) / 3);
  });

  it("never below what was seen, and nothing for a scan without estimates or for other tasks", () => {
    const state = initialDashboardState();
    applyEvent(state, { type: "task_started", task_type: "essence" }, 0);
    for (let i = 0; i < 5; i++) applyEvent(state, essence(3, { pages: 2, essences: 4, about: false }), 10);
    expect(scanTotals(state, 20)).toMatchObject({ page: 3, pages: 3, count: 5, essences: 5, leftMs: 0 });

    const plain = initialDashboardState();
    applyEvent(plain, { type: "task_started", task_type: "essence" }, 0);
    applyEvent(plain, essence(1), 10);
    expect(scanTotals(plain, 20)).toBeNull();

    const claim = initialDashboardState();
    applyEvent(claim, { type: "task_started", task_type: "delivery_claim" }, 0);
    expect(scanTotals(claim, 20)).toBeNull();
    applyEvent(state, { type: "task_finished", task_type: "essence", reason: "completed", total: 5, counts: {} }, 30);
    expect(scanTotals(state, 40)).toBeNull();
  });
});
