// The live log, shared by every page: one /ws/logs connection feeding one LogBuffer. Frames are
// parsed as they arrive; views are told once per animation frame, however many frames came.
import { shallowRef } from "vue";
import { ReconnectingSocket } from "../api/socket";
import { LogBuffer } from "../logic/logBuffer";

export const LOG_CAPACITY = 5000;

export const logBuffer = new LogBuffer(LOG_CAPACITY);
// Bumped when lines were added or removed; views watch it instead of the buffer itself.
export const logRevision = shallowRef(0);

// At most one update every UPDATE_INTERVAL_MS: under a flood of lines the view redraws thirty times
// a second instead of every frame, leaving the other frames to scrolling and the rest of the page.
const UPDATE_INTERVAL_MS = 32;
let scheduled = false;
let lastUpdate = 0;
function scheduleRevision(): void {
  if (scheduled) return;
  scheduled = true;
  const tick = (now: number) => {
    if (now - lastUpdate < UPDATE_INTERVAL_MS) {
      requestAnimationFrame(tick);
      return;
    }
    scheduled = false;
    lastUpdate = now;
    logRevision.value++;
  };
  // Hidden pages get no animation frames; a timer keeps the buffer's observers current anyway.
  if (typeof document !== "undefined" && document.hidden) {
    setTimeout(() => {
      scheduled = false;
      logRevision.value++;
    }, 250);
  } else {
    requestAnimationFrame(tick);
  }
}

export function appendLogText(text: string): void {
  logBuffer.append(text);
  scheduleRevision();
}

export function clearLog(): void {
  logBuffer.clear();
  scheduleRevision();
}

// The server replays its recent history to every new connection, so a reconnect starts afresh
// rather than showing the replayed lines twice.
export const logSocket = new ReconnectingSocket("/ws/logs", appendLogText, () => clearLog());
