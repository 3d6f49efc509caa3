import { describe, expect, it } from "vitest";
import type { StatType } from "../api/types";
import { ruleWarning, ruleWarnings } from "./ruleWarnings";

const TYPES: Record<string, StatType> = { attr_a: "ATTRIBUTE", attr_b: "ATTRIBUTE", sec_a: "SECONDARY", skill_a: "SKILL" };
const typeOf = (id: string) => TYPES[id];

describe("ruleWarning", () => {
  it.each([
    // The fault: a rule left at empty/empty/empty was saved silently and made empty-slotted essences treasure.
    [null, null, null, "blank"],
    ["attr_a", "attr_b", null, "sameType"],
    ["attr_a", null, "attr_b", "sameType"],
    ["attr_a", "sec_a", "gone_stat", "unknownStat"],
    ["attr_a", "sec_a", "skill_a", null],
    ["attr_a", null, null, null],
    // The same stat twice is still one stat of its type: it matches what the single stat matches.
    ["attr_a", "attr_a", "skill_a", null],
    // Any slot may hold any type.
    ["skill_a", "attr_a", "sec_a", null],
  ] as const)("%s / %s / %s: %s", (attribute, secondary, skill, warning) => {
    expect(ruleWarning({ attribute, secondary, skill }, typeOf)).toBe(warning);
  });

  it("lists the warnings by rule index", () => {
    const rules = [
      { attribute: "attr_a", secondary: "sec_a", skill: null },
      { attribute: null, secondary: null, skill: null },
    ];
    expect([...ruleWarnings(rules, typeOf)]).toEqual([[1, "blank"]]);
  });
});
