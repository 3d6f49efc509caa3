// What the dashboard knows about the server side: whether a task runs, whether the game window is
// there (and in front), and the per-weapon counts. Polled while the dashboard is shown.
import { reactive } from "vue";
import { ApiError, get } from "../api/http";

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

// The preview endpoint tells all three states at the price of a one-pixel capture: 404 when the
// window is missing, null when it is not in front, a picture when it is.
export async function refreshGameWindow(): Promise<void> {
  try {
    const picture = await get<string | null>("api/screenshot?width=1&height=1&format=png");
    serverStatus.gameWindow = picture ? "front" : "behind";
    noteReached();
  } catch (error) {
    noteReached(error);
    // A 404 of the guard names the window; a bare "Not Found" means a server without this endpoint.
    const missing = error instanceof ApiError && error.status === 404 && String(error.detail).startsWith("Target window not found");
    serverStatus.gameWindow = missing ? "missing" : "unknown";
  }
}
