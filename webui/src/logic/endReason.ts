// Why a task ended, in words the player can act on. The server names the reason; the game window's
// state seen right after the end tells apart causes the reason alone does not (a window that closed,
// went behind another, or still shows the wrong screen). A reason this page does not know is shown
// as the server sent it.
import type { GameWindowState } from "../stores/serverStatus";

export const KNOWN_REASONS = ["completed", "stopped", "window_lost", "error", "click_unverified"] as const;
export type KnownReason = (typeof KNOWN_REASONS)[number];

export function isKnownReason(reason: unknown): reason is KnownReason {
  return typeof reason === "string" && (KNOWN_REASONS as readonly string[]).includes(reason);
}

// The advice shown under a finished task, by message key.
export type EndAdvice =
  | "completed"
  | "completedPreview"
  | "stopped"
  | "stoppedPreview"
  | "windowClosed"
  | "windowBehind"
  | "wrongScreenEssence"
  | "wrongScreenDelivery"
  | "windowLost"
  | "closedMidTask"
  | "error"
  | "clickUnverified"
  | "unknown";

export function endAdvice(
  reason: string | null,
  task: { type: string | null; dryRun: boolean },
  windowAfter: GameWindowState,
): EndAdvice {
  switch (reason) {
    case "completed":
      return task.dryRun ? "completedPreview" : "completed";
    case "stopped":
      return task.dryRun ? "stoppedPreview" : "stopped";
    case "click_unverified":
      return "clickUnverified";
    case "window_lost":
      if (windowAfter === "missing") return "windowClosed";
      if (windowAfter === "behind") return "windowBehind";
      // The window is there and in front, so the game showed a screen the task cannot work on.
      if (windowAfter === "front") return task.type === "delivery_claim" ? "wrongScreenDelivery" : "wrongScreenEssence";
      return "windowLost";
    case "error":
      // An engine whose window vanished under it fails on its next capture or click.
      return windowAfter === "missing" ? "closedMidTask" : "error";
    default:
      return "unknown";
  }
}
