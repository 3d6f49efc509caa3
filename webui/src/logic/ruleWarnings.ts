// Treasure rules that are valid but almost certainly not what the player meant. A rule matches an
// essence when each of its three slots is among the essence's stats, an empty slot standing for an
// essence's empty slot; an essence has at most one stat of each type.
import type { StatType } from "../api/types";
import type { EssenceStats } from "./settingsForm";

export type RuleWarning =
  // All three slots empty: every essence with an empty slot becomes treasure.
  | "blank"
  // Two different stats of one type: no essence has both, so the rule never matches.
  | "sameType"
  // A stat the game's data does not know: the rule never matches.
  | "unknownStat";

export function ruleWarning(rule: EssenceStats, typeOf: (statId: string) => StatType | undefined): RuleWarning | null {
  const stats = [rule.attribute, rule.secondary, rule.skill].filter((stat): stat is string => stat !== null);
  if (stats.length === 0) return "blank";
  if (stats.some((stat) => typeOf(stat) === undefined)) return "unknownStat";
  const distinct = [...new Set(stats)];
  const types = distinct.map((stat) => typeOf(stat));
  return new Set(types).size < types.length ? "sameType" : null;
}

// The warnings of a rule list, by rule index.
export function ruleWarnings(rules: readonly EssenceStats[], typeOf: (statId: string) => StatType | undefined): Map<number, RuleWarning> {
  const found = new Map<number, RuleWarning>();
  rules.forEach((rule, index) => {
    const warning = ruleWarning(rule, typeOf);
    if (warning) found.set(index, warning);
  });
  return found;
}
