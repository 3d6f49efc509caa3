import { describe, expect, it } from "vitest";
import { endAdvice, KNOWN_REASONS } from "./endReason";
import { setLocale, t } from "../i18n";
import { en } from "../i18n/en";
import { zh } from "../i18n/zh";
import { adviceText, clicksText, reasonText, taskName } from "../i18n/taskWords";

const scan = { type: "essence", dryRun: false };
const preview = { type: "essence", dryRun: true };
const claim = { type: "delivery_claim", dryRun: false };

describe("endAdvice", () => {
  it.each([
    ["completed", scan, "front", "completed"],
    ["completed", preview, "front", "completedPreview"],
    ["stopped", scan, "missing", "stopped"],
    ["stopped", preview, "front", "stoppedPreview"],
    ["click_unverified", scan, "front", "clickUnverified"],
    // A lost "window" with the window there and in front: the game showed the wrong screen.
    ["window_lost", scan, "front", "wrongScreenEssence"],
    ["window_lost", claim, "front", "wrongScreenDelivery"],
    ["window_lost", scan, "behind", "windowBehind"],
    ["window_lost", claim, "missing", "windowClosed"],
    ["window_lost", scan, "unknown", "windowLost"],
    ["error", scan, "missing", "closedMidTask"],
    ["error", scan, "front", "error"],
    ["input_blocked", scan, "front", "unknown"],
    [null, scan, "front", "unknown"],
  ] as const)("%s for %j with the window %s", (reason, task, window, advice) => {
    expect(endAdvice(reason, task, window)).toBe(advice);
  });
});

describe("end words in both languages", () => {
  it.each(["zh-CN", "en"] as const)("%s: every known reason and advice has a text; an unknown reason is shown raw", (locale) => {
    setLocale(locale);
    for (const reason of KNOWN_REASONS) expect(reasonText(reason).trim()).not.toBe("");
    for (const advice of Object.keys(zh.advice) as (keyof typeof zh.advice)[]) {
      expect(adviceText(advice, "x")).not.toBe("");
    }
    expect(reasonText("input_blocked")).toContain("input_blocked");
    expect(adviceText("unknown", "input_blocked")).toContain("input_blocked");
    // A message the catalogue lacks gives an empty text, not an error.
    expect(t((m) => (m.reason as Record<string, string>)["input_blocked"]!)).toBe("");
  });

  it("names a preview and its clicks as a preview", () => {
    setLocale("zh-CN");
    expect(taskName("essence", true)).toBe("预览");
    expect(clicksText(["lock", "deprecate"], { locked: true, deprecated: false }, true)).toBe("将解锁，将标记弃用");
    expect(clicksText(["lock"], { locked: false, deprecated: false }, false)).toBe("锁定");
    setLocale("en");
    expect(taskName("essence", true)).toBe("Preview");
    expect(clicksText(["lock", "deprecate"], { locked: false, deprecated: true }, true)).toBe("Would lock, Would undeprecate");
    expect(clicksText(["lock"], { locked: true, deprecated: false }, false)).toBe("Unlocked");
  });

  it("has no Chinese punctuation in the English texts", () => {
    const texts = JSON.stringify(en);
    expect(texts).not.toMatch(/[，。；：（）]/);
  });
});
