// Text contrast (WCAG AA: 4.5:1, 3:1 for large text) on every page in both languages, with the
// pop-ups and lists open that a player meets: the language list, the undo's confirmation, a
// report's table, the dashboard's table with every verdict and a finished task's advice.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { lowContrastTexts } from "./contrast.mjs";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();
const REPORT = "scan_20261215_100000";

function writeReport(root) {
  const record = (column, verdict, clicks) => ({
    page: 1,
    row: 1,
    column,
    stats: ["attr_vigor", null, "skill_tide"],
    levels: [2, null, 1],
    rarity: "5",
    locked_before: false,
    deprecated_before: false,
    verdict,
    reason: "reason",
    skip_reason: "",
    matched_weapons: [],
    high_level: false,
    weapons_all_blocked: false,
    dry_run: false,
    clicks: clicks.map((button) => ({ button, clicked: true, verified: true })),
    locked_after: clicks.includes("lock"),
    deprecated_after: clicks.includes("deprecate"),
    after_verified: true,
  });
  const dir = path.join(root, "reports");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(
    path.join(dir, `${REPORT}.json`),
    JSON.stringify({
      name: REPORT,
      task_type: "essence",
      dry_run: false,
      source_report: null,
      started_at: "2026-12-15 10:00:00",
      finished_at: "2026-12-15 10:01:00",
      end_reason: "completed",
      total: 2,
      counts: {},
      summary: { visited: 3, treasure: 1, trash: 1, skipped: 1, restored: 0, clicks: 2, changed: 2 },
      records: [record(1, "treasure", ["lock"]), record(2, "trash", ["deprecate"]), record(3, "skip", [])],
    }),
  );
}

// A preflight answer whose list check warns that the list is not at its top.
function listNotAtTop() {
  const check = (id, status, reason, fix = null) => ({
    id,
    status,
    reason,
    skipped: false,
    message: { "zh-CN": "基质列表不在顶部。", en: "The essence list is not at its top." },
    fix,
    details: id === "window" ? { found: true, minimised: false, foreground: true } : {},
  });
  return {
    screen: "essence",
    status: "warn",
    checked_at: new Date().toISOString(),
    elapsed_ms: 1,
    checks: [
      check("window", "ok", "ok"),
      check("list_position", "warn", "at_bottom", { "zh-CN": "点击“滚动到顶部”。", en: "Click \"Scroll to top\"." }),
    ],
  };
}

// A 4x2 grey PNG standing for a stat-name crop; the page scales crops to one height.
const CROP_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAQAAAACCAAAAABawyK/AAAAEElEQVR4nGPQOKFxggFEAAARigPBfFHFEAAAAABJRU5ErkJggg==",
  "base64",
);

function calibrationResult() {
  const group = (cropId, statId, statName, verified, message) => ({
    crop_id: cropId,
    look_ids: [cropId],
    stat_id: statId,
    stat_name: statName,
    text_read: statName ?? "口口",
    confidence: statId ? 0.92 : 0,
    votes: 4,
    crops: 4,
    looks: 1,
    corrected: cropId === 1,
    verification: { verified, min_own_score: 0.991, min_margin: verified ? 0.21 : 0.02, crops_read_right: verified ? 4 : 2 },
    ...(message ? { message } : {}),
  });
  return {
    screen: "essence",
    completed: true,
    scene_cut: true,
    buttons: { asked: true, calibrated: [{ button: "lock", began_on: false }, { button: "deprecate", began_on: false }], clicks: 4, essence_as_it_began: true },
    essences_walked: 60,
    stat_crops: 12,
    groups: [
      group(0, "attr_vigor", "活力提升", true),
      group(1, "skill_tide", "潮涌", false, "verification failed: 2 of 4 crops read as this stat"),
      group(2, null, null, false, "unknown stat '口口' — the game may have been updated"),
    ],
    not_seen_yet: ["灵巧提升", "追击"],
    templates: [],
    profile: "mine",
    problems: ["a problem the run met"],
    seconds: 42.5,
  };
}

const essence = (column, quality, actions) => ({
  type: "essence",
  page: 1,
  row: 1,
  column,
  stats: ["attr_vigor", null, "skill_tide"],
  levels: [2, null, 1],
  rarity: "5",
  locked: false,
  deprecated: false,
  quality,
  matched_weapons: [],
  actions,
});

describe("text contrast on every page", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    writeReport(gemsight.root);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  for (const locale of ["zh-CN", "en"]) {
    test(`${locale}: every text at least 4.5:1 (3:1 when large)`, async () => {
      const { page, context } = await openPage(browser, { locale });
      // Before any task: the first-run guide is on the dashboard.
      let eventsSocket;
      await page.routeWebSocket(/\/ws\/events$/, (ws) => {
        eventsSocket = ws;
      });
      const failures = {};
      await page.goto(`${gemsight.url()}/#/dashboard`);
      await page.getByTestId("first-run-guide").waitFor();
      await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
      const guide = await page.evaluate(lowContrastTexts);
      if (guide.length) failures["first-run guide"] = guide;
      await page.unrouteAll({ behavior: "ignoreErrors" });
      eventsSocket?.close();
      await page.routeWebSocket(/\/ws\/events$/, (ws) => {
        ws.send(
          [
            { type: "task_started", task_type: "essence" },
            essence(1, "treasure", ["lock"]),
            essence(2, "trash", ["deprecate"]),
            essence(3, "skip", []),
            { type: "task_finished", task_type: "essence", reason: "window_lost", total: 2, counts: {} },
          ]
            .map((event) => JSON.stringify(event))
            .join("\n") + "\n",
        );
      });
      const check = async (name) => {
        // Pop-ups fade in and out: measure once every animation and transition has settled.
        await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
        const found = await page.evaluate(lowContrastTexts);
        if (found.length) failures[name] = found;
      };

      await page.goto(`${gemsight.url()}/#/dashboard`);
      await page.getByTestId("essence-table").locator("tbody tr").nth(2).waitFor();
      await page.getByTestId("end-advice").waitFor();
      await check("dashboard");
      await page.getByTestId("language").click();
      await page.locator(".n-base-select-option").first().waitFor();
      await check("language list");
      await page.keyboard.press("Escape");

      // Each page once its data is in.
      // (A button is disabled, and dimmed, while its data loads: the profile list's import waits for it.)
      for (const [pageName, ready] of [
        ["log", () => page.getByTestId("log-viewport").getByText(/INFO|DEBUG/).first().waitFor()],
        [
          "settings",
          async () => {
            await page.getByTestId("non-five-star").waitFor();
            await page.locator('[data-testid="import"]:not([disabled])').waitFor();
          },
        ],
        ["screenshots", () => page.getByTestId("preview").getByText(/\S/).first().waitFor()],
      ]) {
        await page.goto(`${gemsight.url()}/#/${pageName}`);
        await ready();
        await check(pageName);
      }

      // The calibration page with a finished run: a verified group, a failed one, an unknown one, a
      // problem, the stats not seen yet; then the warning a save refused for verification brings.
      await page.route("**/api/calibration_result", (route) => route.fulfill({ json: calibrationResult() }));
      await page.route("**/api/calibration_crop/*", (route) => route.fulfill({ contentType: "image/png", body: CROP_PNG }));
      await page.route("**/api/calibration_labels", (route) =>
        route.fulfill({ json: { saved: false, not_saved_because: "1 stat group(s) failed verification", result: calibrationResult() } }),
      );
      await page.goto(`${gemsight.url()}/#/calibration`);
      await page.getByTestId("calibration-group").nth(2).waitFor();
      await page.getByTestId("not-seen-yet").waitFor();
      await check("calibration");
      await page.getByTestId("save-activate").click();
      await page.getByTestId("unverified-warning").waitFor();
      await check("calibration save refused");
      await page.getByTestId("group-choice").first().click();
      await page.locator(".n-base-select-option:visible").first().waitFor();
      await check("calibration stat list");
      await page.keyboard.press("Escape");

      await page.goto(`${gemsight.url()}/#/reports`);
      await page.getByTestId("reports-list").getByText(REPORT).click();
      await page.getByTestId("report-table").locator("tbody tr").nth(2).waitFor();
      await check("reports");
      await page.getByTestId("undo").click();
      await page.getByTestId("undo-confirm").waitFor();
      await check("undo confirmation");

      // Before a scan: the list left at its bottom, and settings changed since the last run.
      await page.unrouteAll({ behavior: "ignoreErrors" });
      await page.route("**/api/preflight?*", (route) => route.fulfill({ json: listNotAtTop() }));
      await page.routeWebSocket(/\/ws\/events$/, () => {});
      await page.evaluate(() => localStorage.setItem("gemsight.settingsAtLastRun", JSON.stringify("other settings")));
      await page.goto(`${gemsight.url()}/#/dashboard`);
      await page.reload();
      await page.getByTestId("list-not-at-top").waitFor();
      await page.getByTestId("settings-change").waitFor();
      await check("dashboard before a scan");
      // A running scan's totals.
      await page.unrouteAll({ behavior: "ignoreErrors" });
      await page.routeWebSocket(/\/ws\/events$/, (ws) => {
        const estimate = { pages: 4, essences: 180, about: true };
        ws.send(
          [{ type: "task_started", task_type: "essence" }, ...[1, 2, 3].map((column) => ({ ...essence(column, "trash", []), estimate }))]
            .map((event) => JSON.stringify(event))
            .join("\n") + "\n",
        );
      });
      await page.goto(`${gemsight.url()}/#/dashboard`);
      await page.reload();
      await page.getByTestId("scan-totals").waitFor();
      await check("running scan totals");

      await context.close();
      assert.deepEqual(failures, {});
    });
  }
});
