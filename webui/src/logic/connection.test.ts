import { describe, expect, it } from "vitest";
import { connectionState } from "./connection";

describe("connectionState", () => {
  it.each([
    ["connecting", true, 0, "online"],
    ["offline", true, 60_000, "online"],
    // A stream that drops and comes straight back shows no banner.
    ["online", false, 500, "online"],
    ["online", false, 2000, "offline"],
    ["connecting", false, 1999, "connecting"],
    ["connecting", false, 2500, "offline"],
    ["offline", false, 100, "offline"],
  ] as const)("%s, a stream up: %s, down for %i ms: %s", (previous, up, downFor, next) => {
    expect(connectionState(previous, up, downFor)).toBe(next);
  });
});
