import { describe, expect, it } from "vitest";
import { formatClock, setLocale } from "./index";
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
});
