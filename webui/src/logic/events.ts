// The event stream (/ws/events): NDJSON frames parsed into events, and the dashboard's state
// reduced from them (the running task, progress, judged essences, claimer refreshes).
import type { ClickCheck } from "./clicks";

// The end reasons this page knows ("completed", "stopped", "window_lost", "error",
// "click_unverified"); a newer server may send others, which are shown as they come.
export type TaskFinishReason = string;
// An undo reports the cells it put back as "restore".
export type Quality = "treasure" | "trash" | "skip" | "restore";

export interface TaskStartedEvent {
  type: "task_started";
  // "essence", "recognize_once", "delivery_claim" or "undo"
  task_type: string;
  // A preview: essences are judged, no button is clicked.
  dry_run?: boolean;
  // An undo: the report whose changes it reverts.
  source_report?: string;
}
export interface EssenceEvent {
  type: "essence";
  page: number;
  row: number;
  column: number;
  stats: (string | null)[];
  levels: (number | null)[];
  rarity: string | number | null;
  locked: boolean | null;
  deprecated: boolean | null;
  quality: Quality;
  matched_weapons: string[];
  // Buttons clicked after the verdict, by name ("lock", "deprecate"); objects with a "type" are
  // read too.
  actions: (string | { type: string; message?: string; log_message?: string })[];
  // The actions were decided, not clicked (a preview).
  dry_run?: boolean;
  // One entry per action, in the same order, when the server checked the clicks: whether each was
  // made and whether a later capture confirmed it.
  clicks?: { button: string; clicked: boolean; verified: boolean | null; verification?: string | null; attempts?: number }[];
  // Why the verdict, in plain text; for a skip, what made it one ("unreadable", "uncertain_state", …).
  reason?: string;
  skip_reason?: string;
}
export interface PageEvent {
  type: "page";
  page: number;
  last: boolean;
}
export interface ClaimRefreshEvent {
  type: "claim_refresh";
  count: number;
  best_score: number | null;
}
export interface TaskFinishedEvent {
  type: "task_finished";
  task_type: string;
  reason: TaskFinishReason;
  total: number;
  counts: Record<string, number>;
}
export type GemsightEvent = TaskStartedEvent | EssenceEvent | PageEvent | ClaimRefreshEvent | TaskFinishedEvent;

const KNOWN_TYPES = new Set(["task_started", "essence", "page", "claim_refresh", "task_finished"]);

// Splits NDJSON text into events. Blank lines are skipped; a line that is not a JSON object with a
// known "type" is counted as rejected rather than breaking the stream.
export class NdjsonReader {
  private partial = "";
  rejected = 0;

  feed(frame: string): GemsightEvent[] {
    const text = this.partial + frame;
    const lines = text.split("\n");
    this.partial = lines.pop() ?? "";
    // A frame is whole lines; a last line without its break is still complete JSON in practice,
    // so try it now and keep it only when it does not parse yet.
    const events: GemsightEvent[] = [];
    for (const line of lines) this.parseLine(line, events);
    if (this.partial.trim() !== "") {
      const held = this.partial;
      const before = events.length;
      const rejectedBefore = this.rejected;
      this.parseLine(held, events);
      if (events.length > before) {
        this.partial = "";
      } else {
        this.rejected = rejectedBefore;
      }
    }
    return events;
  }

  private parseLine(line: string, out: GemsightEvent[]): void {
    const trimmed = line.trim();
    if (trimmed === "") return;
    try {
      const value: unknown = JSON.parse(trimmed);
      if (value !== null && typeof value === "object" && KNOWN_TYPES.has((value as { type?: string }).type ?? "")) {
        out.push(value as GemsightEvent);
        return;
      }
    } catch {
      // counted below
    }
    this.rejected++;
  }
}

export interface JudgedEssence extends Omit<EssenceEvent, "clicks"> {
  // Position in the task's sequence of judged essences, from 1.
  seq: number;
  // The buttons clicked (or, in a preview, that would have been), by the names the server gave them.
  clicks: string[];
  // True when none of `clicks` was made: a preview's decisions.
  wouldOnly: boolean;
  // Per entry of `clicks`: what the server said of that click's check (nothing when it sent none).
  checks: (ClickCheck | null)[];
}

export interface TaskView {
  type: string | null;
  // A preview of the essence scan: nothing is clicked.
  dryRun: boolean;
  running: boolean;
  // Client clock (ms) when the start and the end were seen.
  startedAt: number | null;
  finishedAt: number | null;
  reason: TaskFinishReason | null;
  total: number | null;
  counts: Record<string, number> | null;
}

export interface DashboardState {
  task: TaskView;
  page: number | null;
  lastPageReached: boolean;
  pagesDone: number;
  cell: { page: number; row: number; column: number } | null;
  essences: JudgedEssence[];
  essenceCount: number;
  qualityCounts: Record<Quality, number>;
  claim: { count: number; bestScore: number | null } | null;
}

export function initialDashboardState(): DashboardState {
  return {
    task: { type: null, dryRun: false, running: false, startedAt: null, finishedAt: null, reason: null, total: null, counts: null },
    page: null,
    lastPageReached: false,
    pagesDone: 0,
    cell: null,
    essences: [],
    essenceCount: 0,
    qualityCounts: { treasure: 0, trash: 0, skip: 0, restore: 0 },
    claim: null,
  };
}

function clickName(action: EssenceEvent["actions"][number]): string {
  return typeof action === "string" ? action : String(action.type);
}

function checkOf(clicks: EssenceEvent["clicks"], index: number): ClickCheck | null {
  const click: unknown = Array.isArray(clicks) ? clicks[index] : undefined;
  if (click === null || typeof click !== "object") return null;
  const { clicked, verified } = click as { clicked?: unknown; verified?: unknown };
  return {
    clicked: clicked === true,
    verified: typeof verified === "boolean" ? verified : null,
  };
}

// Applies one event to the state in place (the dashboard holds the state in a reactive object, so
// mutating keeps updates cheap). `maxEssences` bounds the table; older rows fall out first.
export function applyEvent(state: DashboardState, event: GemsightEvent, now: number, maxEssences = 5000): void {
  switch (event.type) {
    case "task_started": {
      const fresh = initialDashboardState();
      Object.assign(state, fresh);
      state.task = { ...fresh.task, type: event.task_type, dryRun: event.dry_run === true, running: true, startedAt: now };
      break;
    }
    case "essence": {
      if (!state.task.running && state.task.type === null) {
        // Joined in the middle of a task whose start we never saw.
        state.task = { ...state.task, running: true, type: "essence", dryRun: event.dry_run === true, startedAt: now };
      }
      state.essenceCount++;
      const quality = event.quality;
      if (Object.hasOwn(state.qualityCounts, quality)) state.qualityCounts[quality]++;
      state.page = event.page;
      state.cell = { page: event.page, row: event.row, column: event.column };
      state.essences.push({
        ...event,
        stats: Array.isArray(event.stats) ? event.stats : [],
        levels: Array.isArray(event.levels) ? event.levels : [],
        matched_weapons: Array.isArray(event.matched_weapons) ? event.matched_weapons : [],
        seq: state.essenceCount,
        clicks: Array.isArray(event.actions) ? event.actions.map(clickName) : [],
        wouldOnly: event.dry_run === true || state.task.dryRun,
        checks: Array.isArray(event.actions) ? event.actions.map((_, i) => checkOf(event.clicks, i)) : [],
      });
      if (state.essences.length > maxEssences) {
        state.essences.splice(0, state.essences.length - maxEssences);
      }
      break;
    }
    case "page": {
      state.page = event.page;
      state.pagesDone = Math.max(state.pagesDone, event.page);
      state.lastPageReached = state.lastPageReached || event.last;
      break;
    }
    case "claim_refresh": {
      state.claim = { count: event.count, bestScore: event.best_score ?? null };
      break;
    }
    case "task_finished": {
      state.task = {
        ...state.task,
        type: event.task_type ?? state.task.type,
        running: false,
        finishedAt: now,
        reason: typeof event.reason === "string" ? event.reason : null,
        // The table's rows are what the page saw; an undo or a late join may report fewer.
        total: Math.max(typeof event.total === "number" ? event.total : 0, state.essenceCount),
        counts: event.counts ?? null,
      };
      break;
    }
  }
}

// "mm:ss" (or "h:mm:ss") of a duration in milliseconds.
export function formatElapsed(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  const pad = (n: number) => String(n).padStart(2, "0");
  return h > 0 ? `${h}:${pad(m)}:${pad(s)}` : `${pad(m)}:${pad(s)}`;
}

export function filterByQuality(essences: readonly JudgedEssence[], quality: Quality | "all"): JudgedEssence[] {
  return quality === "all" ? essences.slice() : essences.filter((e) => e.quality === quality);
}
