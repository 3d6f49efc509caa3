// Whether the settings page holds changes not yet saved; scans always use the saved settings.
import { ref } from "vue";

export const settingsDirty = ref(false);
