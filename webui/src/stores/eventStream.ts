// The dashboard's live state, shared by every page: one /ws/events connection reduced into one
// reactive DashboardState.
import { reactive } from "vue";
import { ReconnectingSocket } from "../api/socket";
import { applyEvent, initialDashboardState, NdjsonReader, type DashboardState } from "../logic/events";

export const MAX_TABLE_ROWS = 5000;

export const dashboard = reactive<DashboardState>(initialDashboardState());

let reader = new NdjsonReader();

function onFrame(text: string): void {
  const now = Date.now();
  for (const event of reader.feed(text)) applyEvent(dashboard, event, now, MAX_TABLE_ROWS);
}

// A new connection replays the recent events from the start, so the state is rebuilt from them.
export const eventSocket = new ReconnectingSocket("/ws/events", onFrame, () => {
  reader = new NdjsonReader();
  Object.assign(dashboard, initialDashboardState());
});
