// The words for tasks, end reasons, advice and clicks, in the current language. Anything the server
// sends that this page does not know is shown as it came, never looked up blindly.
import { t } from "./index";
import { clickLabel, type ClickCheck, type ClickLabel } from "../logic/clicks";
import { isKnownReason, type EndAdvice } from "../logic/endReason";

const TASK_TYPES = ["essence", "recognize_once", "delivery_claim", "undo", "calibration"] as const;

export function taskName(type: string | null, dryRun = false): string {
  if (dryRun && (type === "essence" || type === null)) return t((m) => m.taskType.preview);
  const known = TASK_TYPES.find((name) => name === type);
  return known ? t((m) => m.taskType[known]) : t((m) => m.taskType.unknown);
}

// The end reason as it follows the task's name ("基质扫描" + "已完成").
export function reasonText(reason: string | null): string {
  if (reason === null) return "";
  return isKnownReason(reason) ? t((m) => m.reason[reason]) : t((m) => m.reason.unknown, { reason });
}

export function adviceText(advice: EndAdvice, reason: string | null): string {
  return t((m) => m.advice[advice], { reason: reason ?? "" });
}

// A rarity as the server names it: "5", "4" (stars) or "other".
export function rarityText(rarity: string | number | null | undefined): string {
  if (rarity === null || rarity === undefined || rarity === "") return "—";
  const text = String(rarity);
  if (/^\d+$/.test(text)) return t((m) => m.dashboard.rarityStars, { n: text });
  return text === "other" ? t((m) => m.dashboard.rarityOther) : text;
}

export function clickLabelText(label: ClickLabel): string {
  if (label.group === "raw") return label.text;
  const key = label.key;
  if (label.group === "would") return t((m) => m.wouldClick[key]);
  return label.group === "unconfirmed" ? t((m) => m.unconfirmedClick[key]) : t((m) => m.click[key]);
}

// Every click of one essence, named by its effect on the state read before it; `checks` (one per
// click, where the server checked them) set apart the clicks no later capture confirmed.
export function clickLabels(
  names: readonly string[],
  state: { locked: boolean | null | undefined; deprecated: boolean | null | undefined },
  wouldOnly: boolean,
  checks: readonly (ClickCheck | null | undefined)[] = [],
): ClickLabel[] {
  return names.map((name, i) => clickLabel(name, state, wouldOnly, checks[i]));
}

export function clicksText(
  names: readonly string[],
  state: { locked: boolean | null | undefined; deprecated: boolean | null | undefined },
  wouldOnly: boolean,
  checks: readonly (ClickCheck | null | undefined)[] = [],
): string {
  return clickLabels(names, state, wouldOnly, checks).map(clickLabelText).join(t((m) => m.listSeparator));
}
