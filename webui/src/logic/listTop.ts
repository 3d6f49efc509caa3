// The essence list's place before a scan: whether the latest preflight says the list is not at its
// top (so a scan would start part-way), and what an answer of POST /api/scroll_to_top means. Both
// come from the network: an unexpected shape is "unknown", shown as sent, never thrown.

export type ListPlace = "top" | "notTop" | "unknown";

export type ScrollOutcome =
  | "already_at_top"
  | "scrolled"
  | "not_at_top"
  | "no_scrollbar"
  | "wrong_screen"
  | "window_inactive";

const OUTCOMES = new Set<string>(["already_at_top", "scrolled", "not_at_top", "no_scrollbar", "wrong_screen", "window_inactive"]);

export interface ScrollResult {
  outcome: ScrollOutcome | "unknown";
  // The server's word when it is none this page knows.
  raw: string;
  atTop: boolean;
  drags: number;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

// The list's place from a preflight answer's "list_position" check: not at the top only when the
// check warns that it is not (a skipped or missing check knows nothing).
export function listPlaceOf(answer: unknown): ListPlace {
  if (!isRecord(answer) || !Array.isArray(answer.checks)) return "unknown";
  const check: unknown = answer.checks.find((item: unknown) => isRecord(item) && item.id === "list_position");
  if (!isRecord(check) || check.skipped === true) return "unknown";
  if (check.status === "ok") return "top";
  if (check.status === "warn" && (check.reason === "not_at_top" || check.reason === "at_bottom")) return "notTop";
  return "unknown";
}

export function scrollResultOf(answer: unknown): ScrollResult {
  const item = isRecord(answer) ? answer : {};
  const raw = typeof item.outcome === "string" ? item.outcome : JSON.stringify(item.outcome ?? null);
  return {
    outcome: OUTCOMES.has(raw) ? (raw as ScrollOutcome) : "unknown",
    raw,
    atTop: item.at_top === true,
    drags: typeof item.drags === "number" && Number.isFinite(item.drags) ? item.drags : 0,
  };
}
