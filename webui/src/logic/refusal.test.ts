import { describe, expect, it } from "vitest";
import { classifyRefusal, refusalResolved } from "./refusal";
import { isValidTitle, previewSize } from "./screenshot";

describe("classifyRefusal", () => {
  it.each([
    [0, null, "unreachable"],
    [404, "Target window not found. Tried titles: Norvane", "windowNotFound"],
    [404, "Target window not active. Tried titles: Norvane, Gemsight v0.1.0 (http://localhost:325)", "windowNotActive"],
    [400, "Config version mismatch: expected 3, got 2", "versionMismatch"],
    [400, "Resolution 800x600 is not supported", "unsupportedResolution"],
    [403, "Forbidden", "forbidden"],
    [422, [{ loc: ["body", "task_type"], msg: "Input should be 'essence' or 'delivery_claim'" }], "invalidRequest"],
    [500, "Internal Server Error", "serverError"],
    [409, "A task is already running", "busy"],
    [418, "teapot", "other"],
  ] as const)("%i %j is %s", (status, detail, kind) => {
    expect(classifyRefusal(status, detail).kind).toBe(kind);
  });

  it("shows no browser words for an unreachable server", () => {
    expect(classifyRefusal(0, "TypeError: Failed to fetch")).toEqual({ kind: "unreachable", detail: "" });
  });

  it("keeps the server's words, joining a 422 list", () => {
    expect(classifyRefusal(422, [{ msg: "a" }, { msg: "b" }]).detail).toBe("a; b");
    expect(classifyRefusal(404, "Target window not found. Tried titles: Norvane").detail).toBe(
      "Target window not found. Tried titles: Norvane",
    );
  });
});

describe("refusalResolved", () => {
  // An alert stays only while its cause does: "not found" beside a found window misleads.
  it.each([
    ["windowNotFound", "front", true, true],
    ["windowNotFound", "behind", true, true],
    ["windowNotFound", "missing", true, false],
    ["windowNotFound", "unknown", true, false],
    ["windowNotActive", "front", true, true],
    ["windowNotActive", "behind", true, false],
    ["unreachable", "unknown", true, true],
    ["unreachable", "front", false, false],
    ["serverError", "front", true, false],
    ["invalidRequest", "front", true, false],
  ] as const)("%s with the window %s, reachable %s: resolved %s", (kind, window, reachable, resolved) => {
    expect(refusalResolved(kind, window, reachable)).toBe(resolved);
  });
});

describe("screenshot rules", () => {
  it.each([
    ["Norvane", true],
    ["Debug-2", true],
    ["", false],
    ["has space", false],
    ["under_score", false],
    ["中文", false],
    ["a/b", false],
  ])("title %j valid: %s", (title, valid) => {
    expect(isValidTitle(title)).toBe(valid);
  });

  it("keeps 16:9 and bounds the width", () => {
    expect(previewSize(1280)).toEqual({ width: 1280, height: 720 });
    expect(previewSize(5000)).toEqual({ width: 1920, height: 1080 });
    expect(previewSize(10)).toEqual({ width: 320, height: 180 });
  });
});
