import { describe, expect, it } from "vitest";
import {
  ACTIONS,
  actionEffects,
  changedFields,
  fromForm,
  isDirty,
  problemsToFieldErrors,
  toForm,
  validateForm,
  type Action,
  type UserSetting,
} from "./settingsForm";

const defaults: UserSetting = {
  version: 3,
  trash_weapon_ids: [],
  treasure_essence_stats: [],
  treasure_action: "lock",
  trash_action: "unlock",
  non_five_star_behavior: "process",
  high_level_treasure_enabled: false,
  high_level_treasure_attribute_threshold: 3,
  high_level_treasure_secondary_threshold: 3,
  high_level_treasure_skill_threshold: 3,
  auto_page_flip: true,
};

const custom: UserSetting = {
  ...defaults,
  trash_weapon_ids: ["wpn_b", "wpn_a"],
  treasure_essence_stats: [
    { attribute: "attr_str", secondary: null, skill: "skill_x" },
    { attribute: null, secondary: "sec_crit", skill: null },
  ],
  treasure_action: "lock_if_not_deprecated",
  high_level_treasure_enabled: true,
  high_level_treasure_skill_threshold: 2,
};

describe("form mapping", () => {
  it.each([
    ["defaults", defaults],
    ["custom", custom],
  ])("round-trips %s unchanged, keys in the record's order", (_name, setting) => {
    const body = fromForm(toForm(setting));
    expect(body).toEqual(setting);
    expect(Object.keys(body)).toEqual(Object.keys(defaults));
  });

  it("sends rules without the form's row keys", () => {
    const body = fromForm(toForm(custom));
    expect(Object.keys(body.treasure_essence_stats[0]!)).toEqual(["attribute", "secondary", "skill"]);
  });

  it("gives each rule row its own key", () => {
    const form = toForm(custom);
    expect(form.treasure_essence_stats[0]!.key).not.toBe(form.treasure_essence_stats[1]!.key);
  });

  it("does not share lists with the record it came from", () => {
    const form = toForm(custom);
    form.trash_weapon_ids.push("wpn_c");
    form.treasure_essence_stats[0]!.attribute = "other";
    expect(custom.trash_weapon_ids).toEqual(["wpn_b", "wpn_a"]);
    expect(custom.treasure_essence_stats[0]!.attribute).toBe("attr_str");
  });
});

describe("unsaved changes", () => {
  it("a fresh form is clean", () => {
    expect(isDirty(toForm(custom), custom)).toBe(false);
  });

  it("the order of blocked weapons is no change", () => {
    const form = toForm(custom);
    form.trash_weapon_ids = ["wpn_a", "wpn_b"];
    expect(isDirty(form, custom)).toBe(false);
  });

  it.each([
    ["trash_action", (f: ReturnType<typeof toForm>) => (f.trash_action = "keep")],
    ["treasure_essence_stats", (f: ReturnType<typeof toForm>) => (f.treasure_essence_stats[1]!.skill = "skill_y")],
    ["treasure_essence_stats", (f: ReturnType<typeof toForm>) => f.treasure_essence_stats.pop()],
    ["trash_weapon_ids", (f: ReturnType<typeof toForm>) => f.trash_weapon_ids.push("wpn_z")],
    ["high_level_treasure_skill_threshold", (f: ReturnType<typeof toForm>) => (f.high_level_treasure_skill_threshold = null)],
    ["auto_page_flip", (f: ReturnType<typeof toForm>) => (f.auto_page_flip = false)],
  ])("marks %s", (field, edit) => {
    const form = toForm(custom);
    edit(form);
    expect(isDirty(form, custom)).toBe(true);
    expect([...changedFields(form, custom)]).toEqual([field]);
  });
});

describe("fast scan switch", () => {
  it("is off when the server leaves it out, and an off switch is left out of the body", () => {
    const form = toForm(defaults);
    expect(form.fast_scan).toBe(false);
    const body = fromForm(form);
    expect("fast_scan" in body).toBe(false);
    expect(body).toEqual(defaults);
  });

  it("is sent as the last key when on and read back on", () => {
    const on: UserSetting = { ...custom, fast_scan: true };
    const form = toForm(on);
    expect(form.fast_scan).toBe(true);
    const body = fromForm(form);
    expect(body).toEqual(on);
    expect(Object.keys(body)).toEqual([...Object.keys(defaults), "fast_scan"]);
  });

  it.each([
    ["switched on", defaults, true],
    ["switched off", { ...defaults, fast_scan: true }, false],
  ] as const)("marks the field when %s", (_name, saved, value) => {
    const form = toForm(saved);
    expect(isDirty(form, saved)).toBe(false);
    form.fast_scan = value;
    expect(isDirty(form, saved)).toBe(true);
    expect([...changedFields(form, saved)]).toEqual(["fast_scan"]);
  });
});

describe("validation", () => {
  it.each([
    ["high_level_treasure_attribute_threshold", 1, null],
    ["high_level_treasure_attribute_threshold", 6, null],
    ["high_level_treasure_attribute_threshold", 0, { key: "range", min: 1, max: 6 }],
    ["high_level_treasure_attribute_threshold", 7, { key: "range", min: 1, max: 6 }],
    ["high_level_treasure_secondary_threshold", 6, null],
    ["high_level_treasure_skill_threshold", 3, null],
    ["high_level_treasure_skill_threshold", 4, { key: "range", min: 1, max: 3 }],
    ["high_level_treasure_skill_threshold", 2.5, { key: "integer" }],
    ["high_level_treasure_skill_threshold", null, { key: "required" }],
  ] as const)("%s = %s", (field, value, problem) => {
    const form = toForm({ ...defaults, high_level_treasure_enabled: true });
    form[field] = value;
    const errors = validateForm(form);
    expect(errors[field] ?? null).toEqual(problem);
    expect(Object.keys(errors)).toHaveLength(problem ? 1 : 0);
  });

  // The fault: an invalid threshold blocked saving after its switch was turned off, and its greyed
  // field could not be fixed.
  it("leaves the thresholds alone while their switch is off, saving their last saved values", () => {
    const saved = { ...custom, high_level_treasure_enabled: true };
    const form = toForm(saved);
    form.high_level_treasure_skill_threshold = 9;
    form.high_level_treasure_attribute_threshold = null;
    form.high_level_treasure_secondary_threshold = 5;
    expect(Object.keys(validateForm(form))).toHaveLength(2);
    form.high_level_treasure_enabled = false;
    expect(validateForm(form)).toEqual({});
    const body = fromForm(form, saved);
    expect(body.high_level_treasure_enabled).toBe(false);
    expect(body.high_level_treasure_skill_threshold).toBe(saved.high_level_treasure_skill_threshold);
    expect(body.high_level_treasure_attribute_threshold).toBe(saved.high_level_treasure_attribute_threshold);
    expect(body.high_level_treasure_secondary_threshold).toBe(5);
  });
});

describe("server problems", () => {
  it("puts each 422 problem on its field, rule problems on the rule's row", () => {
    const errors = problemsToFieldErrors([
      { type: "less_than_equal", loc: ["body", "high_level_treasure_skill_threshold"], msg: "Input should be less than or equal to 3" },
      { type: "missing", loc: ["body", "treasure_essence_stats", 1, "secondary"], msg: "Field required" },
      { type: "enum", loc: ["body", "trash_action"], msg: "Input should be 'keep', 'lock'" },
      { type: "enum", loc: ["body", "trash_action"], msg: "second problem" },
      { type: "json_invalid", loc: ["body", 0], msg: "JSON decode error" },
    ]);
    expect(errors).toEqual({
      high_level_treasure_skill_threshold: { key: "server", text: "Input should be less than or equal to 3" },
      "treasure_essence_stats.1": { key: "server", text: "Field required" },
      trash_action: { key: "server", text: "Input should be 'keep', 'lock'; second problem" },
      "0": { key: "server", text: "JSON decode error" },
    });
  });

  it("keeps a plain-text detail for the whole form", () => {
    expect(problemsToFieldErrors("broken")).toEqual({ "": { key: "server", text: "broken" } });
    expect(problemsToFieldErrors(null)).toEqual({});
  });
});

describe("actionEffects", () => {
  // The four states in the order: free, deprecated, locked, locked and deprecated.
  const table: Record<Action, string[][]> = {
    keep: [[], [], [], []],
    lock: [["lock"], ["lock"], [], []],
    unlock: [[], [], ["unlock"], ["unlock"]],
    deprecate: [["deprecate"], [], ["deprecate"], []],
    undeprecate: [[], ["undeprecate"], [], ["undeprecate"]],
    unlock_and_undeprecate: [[], ["undeprecate"], ["unlock"], ["unlock", "undeprecate"]],
    deprecate_if_not_locked: [["deprecate"], [], [], []],
    lock_if_not_deprecated: [["lock"], [], [], []],
  };
  const states = [
    { locked: false, deprecated: false },
    { locked: false, deprecated: true },
    { locked: true, deprecated: false },
    { locked: true, deprecated: true },
  ];

  it("covers every action", () => {
    expect(Object.keys(table).sort()).toEqual([...ACTIONS].sort());
  });

  it.each(ACTIONS)("%s", (action) => {
    expect(states.map((state) => actionEffects(action, state))).toEqual(table[action]);
  });
});
