// Whether the page can reach Gemsight, from its two live streams: online as soon as either is
// connected, offline once both have been down for longer than a reconnect normally takes (so a
// stream that drops and comes straight back does not flash a banner), connecting until then.
export type ConnectionState = "connecting" | "online" | "offline";

export const OFFLINE_AFTER_MS = 2000;

export function connectionState(
  previous: ConnectionState,
  anyStreamUp: boolean,
  downForMs: number,
  offlineAfterMs = OFFLINE_AFTER_MS,
): ConnectionState {
  if (anyStreamUp) return "online";
  if (downForMs >= offlineAfterMs) return "offline";
  return previous;
}
