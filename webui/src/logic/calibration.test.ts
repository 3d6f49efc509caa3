import { describe, expect, it } from "vitest";
import { confidencePercent, correctionsFrom, cropUrl, currentStep, failingGroups, type CalibrationGroup, type CalibrationResult } from "./calibration";

const group = (cropId: number, statId: string | null, verified = true, lookIds?: number[]): CalibrationGroup => ({
  crop_id: cropId,
  look_ids: lookIds ?? [cropId],
  stat_id: statId,
  stat_name: statId,
  text_read: "",
  confidence: 0.9,
  votes: 3,
  crops: 3,
  looks: lookIds?.length ?? 1,
  verification: { verified, min_own_score: 0.99, min_margin: 0.2, crops_read_right: 3 },
});

const result = (overrides: Partial<CalibrationResult> = {}): CalibrationResult => ({
  screen: "essence",
  completed: false,
  scene_cut: false,
  buttons: { asked: false, calibrated: [], clicks: 0, essence_as_it_began: null },
  essences_walked: 0,
  stat_crops: 0,
  groups: [],
  not_seen_yet: [],
  templates: [],
  profile: null,
  problems: [],
  seconds: 0,
  ...overrides,
});

describe("correctionsFrom", () => {
  const groups = [group(0, "attr_a", true, [0, 4]), group(1, null, false), group(2, "attr_c", false)];

  it.each([
    ["nothing changed", { 0: "attr_a", 1: "", 2: "attr_c" }, []],
    ["a joined group renamed: one correction per look", { 0: "attr_b" }, [{ crop_id: 0, stat_id: "attr_b" }, { crop_id: 4, stat_id: "attr_b" }]],
    ["an unknown group named", { 1: "attr_d" }, [{ crop_id: 1, stat_id: "attr_d" }]],
    ["a named group set aside", { 2: "" }, [{ crop_id: 2, stat_id: null }]],
    ["a choice for a crop the result does not have is ignored", { 9: "attr_a" }, []],
  ])("%s", (_name, chosen, expected) => {
    expect(correctionsFrom(groups, chosen as Record<number, string>)).toEqual(expected);
  });

  it("lists only named groups that failed as failing", () => {
    expect(failingGroups(groups).map((g) => g.crop_id)).toEqual([2]);
  });
});

describe("currentStep", () => {
  it.each([
    ["no result yet", null, false, "scene"],
    ["started", result(), true, "scene"],
    ["scene cut, buttons asked", result({ scene_cut: true, buttons: { asked: true, calibrated: [], clicks: 0, essence_as_it_began: null } }), true, "buttons"],
    ["scene cut, buttons not asked", result({ scene_cut: true }), true, "stats"],
    ["walking", result({ scene_cut: true, essences_walked: 12 }), true, "stats"],
    ["verifying", result({ scene_cut: true, essences_walked: 60, groups: [group(0, "attr_a")] }), true, "verify"],
    ["done", result({ scene_cut: true, completed: true }), false, "done"],
  ])("%s", (_name, value, running, expected) => {
    expect(currentStep(value, running)).toBe(expected);
  });
});

describe("crop pictures and figures", () => {
  it("address a crop by its id with a stamp that changes per result", () => {
    expect(cropUrl(3, "1.5-2 x")).toBe("/api/calibration_crop/3?v=1.5-2%20x");
  });
  it.each([
    [0.876, "88%"],
    [1.2, "100%"],
    [-1, "0%"],
  ])("confidence %s reads %s", (value, text) => {
    expect(confidencePercent(value)).toBe(text);
  });
});
