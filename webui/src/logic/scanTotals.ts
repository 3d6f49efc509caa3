// A running scan's totals: the page it is on of how many, the essences judged of how many, and the
// time left, from the walk's estimate the server stamps on each essence event ("estimate": {pages,
// essences, about}) and the time per essence measured so far. The estimate comes from the network:
// one of an unexpected shape is no estimate, never thrown.
import type { DashboardState } from "./events";

export interface WalkEstimate {
  pages: number;
  essences: number;
  // Estimated from the list's scrollbar rather than counted.
  about: boolean;
}

export interface ScanTotals {
  page: number;
  pages: number;
  count: number;
  essences: number;
  about: boolean;
  // Time left in ms, once a few essences have given the pace; null before.
  leftMs: number | null;
}

// Essences judged before the pace is trusted for a time left.
export const MIN_MEASURED = 3;

function wholeNumber(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.round(value) : null;
}

export function walkEstimateOf(value: unknown): WalkEstimate | null {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const { pages, essences, about } = value as Record<string, unknown>;
  const p = wholeNumber(pages);
  const e = wholeNumber(essences);
  if (p === null || e === null || p === 0) return null;
  return { pages: p, essences: e, about: about !== false };
}

// Totals while a scan (or a preview) runs and its events carry an estimate; null otherwise.
export function scanTotals(state: DashboardState, now: number): ScanTotals | null {
  const task = state.task;
  if (!task.running || task.type !== "essence" || task.startedAt === null) return null;
  const latest = state.essences.at(-1) as { estimate?: unknown; page?: unknown } | undefined;
  const estimate = walkEstimateOf(latest?.estimate);
  if (!estimate) return null;
  const count = state.essenceCount;
  const page = Math.max(1, state.cell?.page ?? state.page ?? 1);
  // Never fewer than what has already been seen.
  const essences = Math.max(estimate.essences, count);
  const pages = Math.max(estimate.pages, page);
  const elapsed = now - task.startedAt;
  const leftMs = count >= MIN_MEASURED && elapsed > 0 ? Math.max(0, ((essences - count) * elapsed) / count) : null;
  return { page, pages, count, essences, about: estimate.about, leftMs };
}
