import { describe, expect, test } from "vitest";
import { preflightView, windowStateOf } from "./preflight";

function windowCheck(details: Record<string, unknown>, status = "ok") {
  return { id: "window", status, reason: "", skipped: false, message: { "zh-CN": "窗口", en: "window" }, fix: null, details };
}

// An answer as the server sends it while the game window is missing: the window fails, the checks
// that need it are skipped, the settings check still runs.
const missingWindow = {
  screen: "essence",
  status: "fail",
  checked_at: "2026-12-16T16:30:00Z",
  elapsed_ms: 1.2,
  checks: [
    {
      id: "window",
      status: "fail",
      reason: "not_found",
      skipped: false,
      message: { "zh-CN": "未找到游戏窗口（Norvane）。", en: 'The game window (titled "Norvane") was not found.' },
      fix: { "zh-CN": "请先启动游戏。", en: "Start the game first." },
      details: { title: "Norvane", found: false, minimised: false, foreground: false },
    },
    {
      id: "capture",
      status: "ok",
      reason: "no_window",
      skipped: true,
      message: { "zh-CN": "没有窗口，未检查。", en: "Not checked: no window." },
      fix: null,
      details: {},
    },
    {
      id: "settings",
      status: "warn",
      reason: "changes_nothing",
      skipped: false,
      message: { "zh-CN": "这些设置不会改变任何基质。", en: "These settings change no essence." },
      fix: { "zh-CN": "打开设置页。", en: "Open the settings." },
      details: {},
    },
  ],
};

describe("preflightView", () => {
  test.each([
    ["zh-CN", "游戏窗口", "未找到游戏窗口（Norvane）。", "请先启动游戏。", "设置"],
    ["en", "Game window", 'The game window (titled "Norvane") was not found.', "Start the game first.", "Settings"],
  ] as const)("%s: each check's name, message and fix in the page's language", (which, windowTitle, message, fix, settingsTitle) => {
    const view = preflightView(missingWindow, which);
    expect(view.status).toBe("fail");
    expect(view.rows.map((row) => row.id)).toEqual(["window", "capture", "settings"]);
    expect(view.rows[0]).toMatchObject({ title: windowTitle, status: "fail", message, fix, skipped: false });
    expect(view.rows[1]).toMatchObject({ skipped: true, fix: "" });
    expect(view.rows[2]).toMatchObject({ title: settingsTitle, status: "warn" });
    // A skipped check is no problem to look at; the fail and the warning are.
    expect(view.problems).toBe(2);
  });

  test("an unknown check id, status or reason is shown as sent", () => {
    const answer = {
      status: "maybe",
      checks: [
        { id: "hdr_meter", status: "odd", reason: "too_bright", skipped: false, message: null, fix: null, details: {} },
        { id: "screen", status: "fail", reason: "wrong_screen", message: { en: "Only English." }, fix: { "zh-CN": "只有中文。" } },
      ],
    };
    const [unknown, screen] = preflightView(answer, "zh-CN").rows;
    expect(unknown).toMatchObject({ title: "hdr_meter", status: "unknown", rawStatus: "odd", message: "too_bright" });
    // A text missing in the page's language falls back to the other language.
    expect(screen).toMatchObject({ title: "游戏界面", message: "Only English.", fix: "只有中文。" });
    expect(preflightView(answer, "en").status).toBe("unknown");
  });

  test.each([null, undefined, "Not Found", 42, [], {}, { checks: "none" }, { checks: [null, 7, "x"] }])(
    "a malformed answer (%j) gives rows that can be shown, never an exception",
    (answer) => {
      const view = preflightView(answer, "en");
      expect(view.status).toBe("unknown");
      for (const row of view.rows) {
        expect(typeof row.title).toBe("string");
        expect(typeof row.message).toBe("string");
      }
    },
  );
});

describe("windowStateOf", () => {
  test.each([
    [{ found: true, minimised: false, foreground: true }, "front"],
    [{ found: true, minimised: false, foreground: false }, "behind"],
    // Minimised: found, not in front (even if the system still calls it the foreground window).
    [{ found: true, minimised: true, foreground: true }, "behind"],
    [{ found: false, minimised: false, foreground: false }, "missing"],
    [{}, "unknown"],
  ] as const)("window check details %j → %s", (details, state) => {
    expect(windowStateOf({ checks: [{ id: "capture", details: {} }, windowCheck(details)] })).toBe(state);
  });

  test.each([null, {}, { checks: [] }, { checks: [{ id: "window" }] }, { checks: [{ id: "window", details: "x" }] }])(
    "no window facts (%j) → unknown",
    (answer) => {
      expect(windowStateOf(answer)).toBe("unknown");
    },
  );
});
