// Whether starting a task from the page should first ask "start anyway?": the latest preflight found
// a problem that stands in that task's way. The preflight only advises; the task, once asked for,
// starts exactly as it would without it.
import type { Locale } from "../i18n";
import { preflightView } from "./preflight";
import type { PreflightScreen } from "../stores/serverStatus";

// Checks whose answer is the same whatever screen was asked for; the others (the screen, the
// templates, the settings, the list) speak only for the screen they were run for.
const SCREEN_INDEPENDENT = new Set(["window", "client_size", "display_scaling", "capture"]);

// The ids of the failed checks that apply to a task on `screen`, in the answer's order; empty when
// nothing failed or there is no answer yet.
export function failedChecksFor(answer: unknown, screen: PreflightScreen, which: Locale): string[] {
  if (answer === null || typeof answer !== "object") return [];
  const sameScreen = (answer as { screen?: unknown }).screen === screen;
  return preflightView(answer, which)
    .rows.filter((row) => row.status === "fail" && !row.skipped && (sameScreen || SCREEN_INDEPENDENT.has(row.id)))
    .map((row) => row.id);
}
