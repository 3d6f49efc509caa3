import { describe, expect, it } from "vitest";
import { listPlaceOf, scrollResultOf } from "./listTop";

const answer = (check: unknown) => ({ screen: "essence", status: "warn", checks: [{ id: "window", status: "ok" }, check] });

describe("the list's place from the preflight", () => {
  it.each([
    [answer({ id: "list_position", status: "warn", reason: "at_bottom", skipped: false }), "notTop"],
    [answer({ id: "list_position", status: "warn", reason: "not_at_top", skipped: false }), "notTop"],
    [answer({ id: "list_position", status: "ok", reason: "ok", skipped: false }), "top"],
    // could not look: no claim either way
    [answer({ id: "list_position", status: "ok", reason: "no_scrollbar", skipped: true }), "unknown"],
    [answer({ id: "list_position", status: "warn", reason: "not_checked", skipped: true }), "unknown"],
    [answer({ id: "list_position", status: "warn", reason: "something_new", skipped: false }), "unknown"],
    [answer({ id: "templates", status: "warn" }), "unknown"],
    [{ checks: "nope" }, "unknown"],
    [null, "unknown"],
  ] as const)("%j reads %s", (given, place) => {
    expect(listPlaceOf(given)).toBe(place);
  });
});

describe("a scroll-to-top answer", () => {
  it("keeps what it knows and shows an unknown outcome as sent", () => {
    expect(scrollResultOf({ outcome: "scrolled", at_top: true, drags: 3 })).toEqual({ outcome: "scrolled", raw: "scrolled", atTop: true, drags: 3 });
    expect(scrollResultOf({ outcome: "wobbled", at_top: "yes" })).toEqual({ outcome: "unknown", raw: "wobbled", atTop: false, drags: 0 });
    expect(scrollResultOf("garbage").outcome).toBe("unknown");
  });
});
