// Whether the player closed the first-run guide, remembered in this browser.
import { ref } from "vue";

const STORAGE_KEY = "gemsight.guideClosed";

function storedClosed(): boolean {
  try {
    return globalThis.localStorage?.getItem(STORAGE_KEY) === "1";
  } catch {
    return false;
  }
}

export const guideClosed = ref(storedClosed());

export function closeGuide(): void {
  guideClosed.value = true;
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, "1");
  } catch {
    // Without storage the guide comes back on the next load.
  }
}
