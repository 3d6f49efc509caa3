// The one-shot recognition's result: the essence it read, with the verdict and what a scan would
// click, as the dashboard's card shows it. Only a recognition's own essence counts; a scan's rows
// never show up here.
import type { DashboardState, JudgedEssence } from "./events";

export interface OnceResult {
  essence: JudgedEssence;
  // What a scan would click, by button name; the one-shot recognition itself never clicks.
  wouldClick: string[];
  // Why the recognition gave no verdict ("unreadable", "uncertain_state"), or null.
  noVerdict: string | null;
}

export function onceResult(state: DashboardState): OnceResult | null {
  if (state.task.type !== "recognize_once") return null;
  const essence = state.essences.at(-1);
  if (!essence) return null;
  const skip = typeof essence.skip_reason === "string" && essence.skip_reason !== "" ? essence.skip_reason : null;
  return {
    // Whatever the event says, nothing was clicked: a recognition's clicks are a scan's plan.
    essence: { ...essence, wouldOnly: true },
    wouldClick: essence.clicks,
    noVerdict: skip === "non_five_star" ? null : skip,
  };
}
