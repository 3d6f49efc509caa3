// What the dashboard knows about the server side: whether a task runs, whether the game window is
// there (and in front) with the rest of the preflight, and the per-weapon counts. Polled while the dashboard is shown.
import { reactive } from "vue";
import { ApiError, get } from "../api/http";
import { windowStateOf, type PreflightAnswer } from "../logic/preflight";

export type PreflightScreen = "essence" | "delivery";

// The latest preflight answer, for the dashboard's panel.
export const preflightState = reactive({
  screen: "essence" as PreflightScreen,
  answer: null as PreflightAnswer | null,
  // Why the latest request failed, if it did.
  error: null as string | null,
});

export type GameWindowState = "unknown" | "missing" | "behind" | "front";

export const serverStatus = reactive({
  isRunning: false,
  gameWindow: "unknown" as GameWindowState,
  counts: {} as Record<string, number>,
  // Whether the latest poll reached the server at all.
  reachable: true,
});

function noteReached(error?: unknown): void {
  serverStatus.reachable = !(error instanceof ApiError && error.status === 0);
}

export async function refreshRunning(): Promise<void> {
  try {
    serverStatus.isRunning = (await get<{ is_running: boolean }>("api/scanning_status")).is_running;
    noteReached();
  } catch (error) {
    // The connection tag in the header already says when the server is gone.
    noteReached(error);
  }
}

export async function refreshCounts(): Promise<void> {
  try {
    serverStatus.counts = (await get<{ counts: Record<string, number> }>("api/weapon_essence_counts")).counts ?? {};
    noteReached();
  } catch (error) {
    // keep the last counts
    noteReached(error);
  }
}

// The game window's state comes from the preflight's window check (found, minimised, in front):
// the latest answer also fills the dashboard's preflight panel. `screen` is the screen of the task
// the player is about to start.
export async function refreshGameWindow(screen: PreflightScreen = preflightState.screen): Promise<void> {
  try {
    const answer = await get<PreflightAnswer>(`api/preflight?screen=${screen}`);
    preflightState.answer = answer;
    preflightState.screen = screen;
    preflightState.error = null;
    serverStatus.gameWindow = windowStateOf(answer);
    noteReached();
  } catch (error) {
    noteReached(error);
    preflightState.error = error instanceof Error ? error.message : String(error);
    serverStatus.gameWindow = "unknown";
  }
}
