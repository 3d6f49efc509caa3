import { describe, expect, it } from "vitest";
import { format, formatClock, setLocale, t } from "./index";
import { rarityText } from "./taskWords";

describe("words in both languages", () => {
  it.each([
    ["zh-CN", "5", "5 星"],
    ["zh-CN", "other", "其他"],
    ["zh-CN", null, "—"],
    ["en", 4, "4★"],
    ["en", "other", "Other"],
    ["en", "mythic", "mythic"],
  ] as const)("%s: rarity %j reads %s", (locale, rarity, text) => {
    setLocale(locale);
    expect(rarityText(rarity)).toBe(text);
  });

  it.each(["zh-CN", "en"] as const)("%s: a time of day on the 24-hour clock", (locale) => {
    const afternoon = new Date(2026, 11, 16, 14, 5, 9);
    expect(formatClock(afternoon, locale)).toBe("14:05:09");
    expect(formatClock(new Date(2026, 11, 16, 9, 0, 0), locale)).not.toMatch(/AM|PM|上午|下午/);
  });

  // Every English count with a noun reads right at one and at other counts; Chinese has one form.
  it.each([
    [1, "1 essence", "1 time", "1 click", "1 line", "1 frame/s"],
    [0, "0 essences", "0 times", "0 clicks", "0 lines", "0 frames/s"],
    [2, "2 essences", "2 times", "2 clicks", "2 lines", "2 frames/s"],
    [21, "21 essences", "21 times", "21 clicks", "21 lines", "21 frames/s"],
  ] as const)("en: %i with its nouns", (n, essences, times, clicks, lines, frames) => {
    setLocale("en");
    expect(t((m) => m.dashboard.progressLine, { page: 1, row: 1, column: 1, count: n, time: "00:01" })).toContain(`${essences} judged`);
    expect(t((m) => m.dashboard.finishedLine, { task: "Scan", reason: " completed", total: n, time: "00:01" })).toBe(`Scan completed: ${essences} in 00:01`);
    expect(t((m) => m.dashboard.claimLine, { count: n, score: "0.5" })).toBe(`Refreshed ${times} · best match 0.5`);
    expect(t((m) => m.reports.listLine, { kind: "Scan", time: "t", reason: "done", visited: n, clicks: n })).toBe(`Scan · t · done · ${n} visited, ${clicks}`);
    expect(t((m) => m.log.lines, { shown: n, total: n })).toBe(`${n} / ${lines}`);
    expect(t((m) => m.screenshots.perSecond, { n })).toBe(frames);
    expect(t((m) => m.reports.undoConfirm, { count: n, clicks: n })).toContain(`${essences} this scan changed ${n === 1 ? "gets" : "get"} their`);
  });

  it("a count form without its count is left as written, and Chinese counts need no form", () => {
    expect(format("{n} {n|frame|frames}", {}, "en")).toBe("{n} {n|frame|frames}");
    expect(format("{n|one|other}", { n: 1 }, "zh-CN")).toBe("other");
    setLocale("zh-CN");
    expect(t((m) => m.dashboard.finishedLine, { task: "基质扫描", reason: "已完成", total: 1, time: "00:01" })).not.toMatch(/\|/);
  });
});
