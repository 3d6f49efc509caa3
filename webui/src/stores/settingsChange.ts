// What the settings-change card needs, kept beside the event stream rather than in the card: the
// saved settings as last read, and the runs and previews noted as they start and end, whoever started
// them (a button or a hotkey) and whether or not the card is on screen at that moment.
import { computed, reactive, ref, watch } from "vue";
import { get } from "../api/http";
import { summarizeClicks } from "../logic/clicks";
import { loadSettingsChangeStore, notePreview, noteRun, settingsFingerprint } from "../logic/settingsChange";
import type { UserSetting } from "../logic/settingsForm";
import { dashboard } from "./eventStream";

export const settingsChange = reactive(loadSettingsChangeStore());
export const savedSettings = ref<UserSetting | null>(null);
export const savedFingerprint = computed(() => (savedSettings.value ? settingsFingerprint(savedSettings.value) : null));

// Reads the saved settings again; answers their fingerprint (the last known one when unreachable).
export async function loadSavedSettings(): Promise<string | null> {
  try {
    savedSettings.value = await get<UserSetting>("api/config");
  } catch {
    // Unreachable: the offline banner says so; the next look tries again.
  }
  return savedFingerprint.value;
}

// A scan or preview uses the settings saved when it starts.
watch(
  () => dashboard.task.startedAt,
  async (startedAt) => {
    if (startedAt === null || dashboard.task.type !== "essence") return;
    const fingerprint = await loadSavedSettings();
    if (fingerprint !== null) noteRun(settingsChange, fingerprint);
  },
);

// A preview that walked to its end is what those settings would click.
watch(
  () => dashboard.task.finishedAt,
  (finishedAt) => {
    const task = dashboard.task;
    if (finishedAt === null || task.type !== "essence" || !task.dryRun || task.reason !== "completed") return;
    if (settingsChange.lastRun !== null) notePreview(settingsChange, settingsChange.lastRun, summarizeClicks(dashboard.essences));
  },
);
