// The page's connection to Gemsight, shared by every page: the header's tag and the offline banner
// follow it, and pages reload what failed when it comes back.
import { ref, watch } from "vue";
import { get } from "../api/http";
import { connectionState, OFFLINE_AFTER_MS, type ConnectionState } from "../logic/connection";
import { eventSocket } from "./eventStream";
import { logSocket } from "./logStream";

export const connection = ref<ConnectionState>("connecting");
export const serverVersion = ref<string | null>(null);

let downSince = Date.now();
let wasUp = false;
let timer: ReturnType<typeof setTimeout> | null = null;

function update(): void {
  const up = eventSocket.connected.value || logSocket.connected.value;
  // The time both went down, or the page's start while neither has come up yet.
  if (!up && wasUp) downSince = Date.now();
  wasUp = up;
  const next = connectionState(connection.value, up, Date.now() - downSince);
  connection.value = next;
  if (timer) clearTimeout(timer);
  timer = null;
  // Down but not yet long enough: look again once it would be.
  if (!up && next !== "offline") timer = setTimeout(update, OFFLINE_AFTER_MS - (Date.now() - downSince) + 10);
}

async function loadVersion(): Promise<void> {
  try {
    serverVersion.value = (await get<string | null>("api/version")) ?? "";
  } catch {
    // the banner says why
  }
}

export function watchConnection(): void {
  watch([eventSocket.connected, logSocket.connected], update, { immediate: true });
  // Every (re)connection may be a restarted Gemsight: read its version again.
  watch(connection, (state) => {
    if (state === "online") void loadVersion();
  });
}
