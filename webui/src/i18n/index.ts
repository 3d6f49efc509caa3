// The UI's language: Chinese by default, English on request, remembered in this browser.
import { computed, ref } from "vue";
import { zh } from "./zh";
import { en } from "./en";

export type Locale = "zh-CN" | "en";
export type Messages = typeof zh;

const STORAGE_KEY = "gemsight.locale";
const catalogs: Record<Locale, Messages> = { "zh-CN": zh, en };

function storedLocale(): Locale {
  try {
    const value = globalThis.localStorage?.getItem(STORAGE_KEY);
    return value === "en" || value === "zh-CN" ? value : "zh-CN";
  } catch {
    return "zh-CN";
  }
}

export const locale = ref<Locale>(storedLocale());

export function setLocale(value: Locale): void {
  locale.value = value;
  try {
    globalThis.localStorage?.setItem(STORAGE_KEY, value);
  } catch {
    // Private mode without storage: the choice lasts for this page only.
  }
  if (typeof document !== "undefined") document.documentElement.lang = value;
}

export const messages = computed<Messages>(() => catalogs[locale.value]);

// Fills "{name}" placeholders. "{name|one|other}" is a word that follows the count in `name`: the
// first form where the language calls that count singular ("1 essence"), the second otherwise
// ("0 essences", "2 essences"); Chinese texts have no such forms.
export function format(template: string, params: Record<string, string | number> = {}, which: Locale = locale.value): string {
  return template
    .replace(/\{(\w+)\|([^|{}]*)\|([^|{}]*)\}/g, (whole, name: string, one: string, other: string) => {
      if (!(name in params)) return whole;
      const count = Number(params[name]);
      return Number.isFinite(count) && pluralRules(which).select(count) === "one" ? one : other;
    })
    .replace(/\{(\w+)\}/g, (whole, name: string) => (name in params ? String(params[name]) : whole));
}

const pluralRuleCache = new Map<Locale, Intl.PluralRules>();
function pluralRules(which: Locale): Intl.PluralRules {
  let rules = pluralRuleCache.get(which);
  if (!rules) {
    rules = new Intl.PluralRules(which);
    pluralRuleCache.set(which, rules);
  }
  return rules;
}

// A time of day in the page's language, always on the 24-hour clock ("14:05:09").
export function formatClock(date: Date, which: Locale = locale.value): string {
  return date.toLocaleTimeString(which === "en" ? "en-GB" : "zh-CN", { hour12: false });
}

// t(m => m.dashboard.startScan) keeps message lookups type-checked.
// A missing message gives an empty text rather than an error that would stop the page's updates.
export function t(pick: (m: Messages) => string, params?: Record<string, string | number>): string {
  const template: unknown = pick(messages.value);
  return typeof template === "string" ? format(template, params) : "";
}
