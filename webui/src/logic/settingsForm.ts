// The settings form: the server's UserSetting record mapped to an editable form and back, the
// bounds checked before saving, and the server's refusals placed next to the fields they concern.

export const ACTIONS = [
  "keep",
  "lock",
  "deprecate",
  "unlock",
  "undeprecate",
  "unlock_and_undeprecate",
  "deprecate_if_not_locked",
  "lock_if_not_deprecated",
] as const;
export type Action = (typeof ACTIONS)[number];
export type NonFiveStarBehavior = "process" | "skip";

export interface EssenceStats {
  attribute: string | null;
  secondary: string | null;
  skill: string | null;
}

export interface UserSetting {
  version: number;
  trash_weapon_ids: string[];
  treasure_essence_stats: EssenceStats[];
  treasure_action: Action;
  trash_action: Action;
  non_five_star_behavior: NonFiveStarBehavior;
  high_level_treasure_enabled: boolean;
  high_level_treasure_attribute_threshold: number;
  high_level_treasure_secondary_threshold: number;
  high_level_treasure_skill_threshold: number;
  auto_page_flip: boolean;
  // Sent and received only when on, so a default record is the standard one.
  fast_scan?: boolean;
}

export const THRESHOLD_BOUNDS = {
  high_level_treasure_attribute_threshold: { min: 1, max: 6 },
  high_level_treasure_secondary_threshold: { min: 1, max: 6 },
  high_level_treasure_skill_threshold: { min: 1, max: 3 },
} as const;
export type ThresholdField = keyof typeof THRESHOLD_BOUNDS;
export const THRESHOLD_FIELDS = Object.keys(THRESHOLD_BOUNDS) as ThresholdField[];

// A treasure rule in the form carries a key so list rendering survives removals.
export interface RuleRow extends EssenceStats {
  key: number;
}

export interface SettingsForm extends Omit<UserSetting, "treasure_essence_stats" | ThresholdField | "fast_scan"> {
  treasure_essence_stats: RuleRow[];
  fast_scan: boolean;
  // Null while the input is empty.
  high_level_treasure_attribute_threshold: number | null;
  high_level_treasure_secondary_threshold: number | null;
  high_level_treasure_skill_threshold: number | null;
}

let ruleKey = 0;
export function newRule(stats: Partial<EssenceStats> = {}): RuleRow {
  return { key: ++ruleKey, attribute: stats.attribute ?? null, secondary: stats.secondary ?? null, skill: stats.skill ?? null };
}

export function toForm(setting: UserSetting): SettingsForm {
  return {
    ...setting,
    trash_weapon_ids: [...setting.trash_weapon_ids],
    treasure_essence_stats: setting.treasure_essence_stats.map((rule) => newRule(rule)),
    fast_scan: setting.fast_scan === true,
  };
}

function thresholdProblem(field: ThresholdField, value: number | null | undefined): FieldProblem | null {
  const { min, max } = THRESHOLD_BOUNDS[field];
  if (value === null || value === undefined || Number.isNaN(value)) return { key: "required" };
  if (!Number.isInteger(value)) return { key: "integer" };
  if (value < min || value > max) return { key: "range", min, max };
  return null;
}

// The request body for POST /api/config. Call only on a form without errors. With the high-level
// switch off its thresholds are not checked; one that is not valid then keeps its saved value.
export function fromForm(form: SettingsForm, saved?: UserSetting | null): UserSetting {
  const threshold = (field: ThresholdField) =>
    thresholdProblem(field, form[field]) === null ? form[field]! : (saved?.[field] ?? THRESHOLD_BOUNDS[field].min);
  return {
    version: form.version,
    trash_weapon_ids: [...form.trash_weapon_ids],
    treasure_essence_stats: form.treasure_essence_stats.map(({ attribute, secondary, skill }) => ({
      attribute,
      secondary,
      skill,
    })),
    treasure_action: form.treasure_action,
    trash_action: form.trash_action,
    non_five_star_behavior: form.non_five_star_behavior,
    high_level_treasure_enabled: form.high_level_treasure_enabled,
    high_level_treasure_attribute_threshold: threshold("high_level_treasure_attribute_threshold"),
    high_level_treasure_secondary_threshold: threshold("high_level_treasure_secondary_threshold"),
    high_level_treasure_skill_threshold: threshold("high_level_treasure_skill_threshold"),
    auto_page_flip: form.auto_page_flip,
    ...(form.fast_scan ? { fast_scan: true } : {}),
  };
}

// What is wrong with a field: a message key of the UI's texts plus values for its placeholders, or
// a text the server sent (shown as it is).
export type FieldProblem =
  | { key: "required" }
  | { key: "integer" }
  | { key: "range"; min: number; max: number }
  | { key: "server"; text: string };

// Field paths are the settings' own names, with list indices for rules:
// "high_level_treasure_skill_threshold", "treasure_essence_stats.2".
export type FieldErrors = Record<string, FieldProblem>;

// Thresholds are checked only while the high-level switch is on: switched off, they are greyed out
// and play no part, so they must not block saving.
export function validateForm(form: SettingsForm): FieldErrors {
  const errors: FieldErrors = {};
  if (!form.high_level_treasure_enabled) return errors;
  for (const field of THRESHOLD_FIELDS) {
    const problem = thresholdProblem(field, form[field]);
    if (problem) errors[field] = problem;
  }
  return errors;
}

// The 422 "detail" list ({"loc": ["body", field, index, ...], "msg": ...}) as field errors. A problem
// about the body as a whole lands under "". Problems inside a rule land on the rule's row.
export function problemsToFieldErrors(detail: unknown): FieldErrors {
  const errors: FieldErrors = {};
  if (!Array.isArray(detail)) {
    if (typeof detail === "string") errors[""] = { key: "server", text: detail };
    return errors;
  }
  for (const problem of detail) {
    if (problem === null || typeof problem !== "object") continue;
    const { loc, msg } = problem as { loc?: unknown; msg?: unknown };
    const steps = Array.isArray(loc) ? loc.slice(loc[0] === "body" ? 1 : 0) : [];
    const path = steps[0] === "treasure_essence_stats" && steps.length >= 2 ? steps.slice(0, 2) : steps.slice(0, 1);
    const field = path.map(String).join(".");
    const text = typeof msg === "string" ? msg : JSON.stringify(problem);
    const previous = errors[field];
    errors[field] = { key: "server", text: previous?.key === "server" ? `${previous.text}; ${text}` : text };
  }
  return errors;
}

// True when the form differs from the settings it was made from.
export function isDirty(form: SettingsForm, saved: UserSetting): boolean {
  return JSON.stringify(fromFormLoose(form)) !== JSON.stringify(fromFormLoose(toForm(saved)));
}

// Like fromForm, but keeps empty thresholds empty so they count as a change.
function fromFormLoose(form: SettingsForm): unknown {
  return {
    ...fromForm(form),
    trash_weapon_ids: [...form.trash_weapon_ids].sort(),
    high_level_treasure_attribute_threshold: form.high_level_treasure_attribute_threshold,
    high_level_treasure_secondary_threshold: form.high_level_treasure_secondary_threshold,
    high_level_treasure_skill_threshold: form.high_level_treasure_skill_threshold,
  };
}

// Which fields differ, for marking them in the form.
export function changedFields(form: SettingsForm, saved: UserSetting): Set<string> {
  const now = fromFormLoose(form) as Record<string, unknown>;
  const before = fromFormLoose(toForm(saved)) as Record<string, unknown>;
  const changed = new Set<string>();
  // Both sides' keys: a field written only when on is missing from one side when switched.
  for (const key of new Set([...Object.keys(now), ...Object.keys(before)])) {
    if (JSON.stringify(now[key]) !== JSON.stringify(before[key])) changed.add(key);
  }
  return changed;
}

// What an action does to an essence in each of its four states: the clicks, by the button's
// effect. Mirrors the program's own decision, so the settings page can explain each choice.
export type StateEffect = "lock" | "unlock" | "deprecate" | "undeprecate";
export interface EssenceState {
  locked: boolean;
  deprecated: boolean;
}
export function actionEffects(action: Action, state: EssenceState): StateEffect[] {
  const effects: StateEffect[] = [];
  const shouldLock = action === "lock" || (action === "lock_if_not_deprecated" && !state.deprecated);
  const shouldUnlock = action === "unlock" || action === "unlock_and_undeprecate";
  if (!state.locked && shouldLock) effects.push("lock");
  else if (state.locked && shouldUnlock) effects.push("unlock");
  const shouldDeprecate = action === "deprecate" || (action === "deprecate_if_not_locked" && !state.locked);
  const shouldUndeprecate = action === "undeprecate" || action === "unlock_and_undeprecate";
  if (!state.deprecated && shouldDeprecate) effects.push("deprecate");
  else if (state.deprecated && shouldUndeprecate) effects.push("undeprecate");
  return effects;
}

export const ESSENCE_STATES: EssenceState[] = [
  { locked: false, deprecated: false },
  { locked: false, deprecated: true },
  { locked: true, deprecated: false },
  { locked: true, deprecated: true },
];
