import { describe, expect, it } from "vitest";
import { applyEvent, initialDashboardState, type GemsightEvent } from "./events";
import { runningView, stopNotice, stopRequestBody } from "./taskControl";

function taskAfter(events: GemsightEvent[]) {
  const state = initialDashboardState();
  events.forEach((event, i) => applyEvent(state, event, i * 1000));
  return state.task;
}

const started: GemsightEvent = { type: "task_started", task_type: "delivery_claim" };
const finished: GemsightEvent = { type: "task_finished", task_type: "delivery_claim", reason: "completed", total: 0, counts: {} };

describe("runningView", () => {
  // The fault: for up to one poll after a task ended, the stale status kept a stop button that toggled.
  it.each([
    ["a finished task with a stale poll still saying running", [started, finished], true, true, false, null],
    ["a running task the stream showed", [started], true, false, true, "delivery_claim"],
    ["a task the stream never showed but the server runs", [], true, true, true, null],
    ["nothing anywhere", [], true, false, false, null],
    ["the stream down, the poll says running", [started, finished], false, true, true, null],
    ["the stream down, the poll says idle", [started], false, false, false, null],
  ] as const)("%s", (_case, events, connected, polled, running, type) => {
    const view = runningView(taskAfter([...events]), connected, polled);
    expect(view.running).toBe(running);
    if (running) expect(view.type).toBe(type);
  });

  it("knows a running preview from a scan", () => {
    const view = runningView(taskAfter([{ type: "task_started", task_type: "essence", dry_run: true }]), true, true);
    expect(view).toEqual({ running: true, type: "essence", dryRun: true });
    expect(stopRequestBody(view)).toEqual({ task_type: "essence" });
    expect(stopRequestBody({ running: true, type: null, dryRun: false })).toBeUndefined();
  });
});

describe("stopNotice", () => {
  it.each([
    [{ stopped: { task_type: "essence", dry_run: true }, running: null }, { kind: "stopped", taskType: "essence", dryRun: true }],
    [{ stopped: null, running: { task_type: "delivery_claim", dry_run: false } }, { kind: "otherRunning", taskType: "delivery_claim", dryRun: false }],
    [{ stopped: null, running: null }, { kind: "nothingRunning" }],
    [null, { kind: "nothingRunning" }],
  ] as const)("%j", (answer, notice) => {
    expect(stopNotice(answer)).toEqual(notice);
  });
});
