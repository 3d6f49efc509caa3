import { describe, expect, test } from "vitest";
import { failedChecksFor } from "./startConfirmation";

const check = (id: string, status: string, skipped = false) => ({ id, status, reason: "", skipped, message: null, fix: null, details: {} });
const answer = (screen: string, ...checks: ReturnType<typeof check>[]) => ({ screen, status: "fail", checked_at: "", elapsed_ms: 1, checks });

describe("failedChecksFor", () => {
  test.each([
    ["no answer yet", null, "essence", []],
    ["not an object", "fail", "essence", []],
    ["all ok", answer("essence", check("window", "ok"), check("screen", "ok")), "essence", []],
    ["warnings only", answer("essence", check("window", "warn"), check("settings", "warn")), "essence", []],
    ["fails on the same screen, in order", answer("essence", check("screen", "fail"), check("window", "ok"), check("templates", "fail")), "essence", ["screen", "templates"]],
    ["another screen: only what holds for every screen", answer("essence", check("capture", "fail"), check("screen", "fail"), check("list_position", "fail")), "delivery", ["capture"]],
    ["skipped checks do not count", answer("essence", check("screen", "fail", true), check("window", "fail")), "essence", ["window"]],
    ["an unknown check that fails on the same screen counts", answer("delivery", check("lens_flare", "fail")), "delivery", ["lens_flare"]],
  ])("%s", (_name, given, screen, expected) => {
    expect(failedChecksFor(given, screen as "essence" | "delivery", "en")).toEqual(expected);
  });
});
