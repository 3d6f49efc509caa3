// Every page usable in small windows, in both languages: nothing wider than the window, no label cut
// off, and at 1280×720 the dashboard's essence table begins within the first screen.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

// Runs in the page: what is wider than the window, and which labels are cut off.
function layoutProblems() {
  const problems = [];
  const root = document.documentElement;
  if (root.scrollWidth > root.clientWidth + 1) problems.push(`page ${root.scrollWidth}px wide in ${root.clientWidth}px`);
  const labels = document.querySelectorAll(
    ".n-button__content, .n-tag__content, .n-menu-item-content-header, .n-radio-button, .n-base-selection-label, .n-data-table-th__title, .n-card-header__main",
  );
  for (const label of labels) {
    const box = label.getBoundingClientRect();
    if (box.width === 0 || getComputedStyle(label).visibility !== "visible") continue;
    if (label.scrollWidth > label.clientWidth + 1) problems.push(`cut: ${label.textContent.trim().slice(0, 40)}`);
  }
  return problems;
}

const essence = (column) => ({
  type: "essence",
  page: 1,
  row: 1,
  column,
  stats: [null, null, null],
  levels: [null, null, null],
  rarity: "5",
  locked: false,
  deprecated: false,
  quality: "trash",
  matched_weapons: [],
  actions: ["deprecate"],
});

describe("small windows", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  let weapons;

  before(async () => {
    gemsight = await Gemsight.start();
    browser = await launchBrowser();
    weapons = (await gemsight.call("GET", "/api/static/weapons")).body.weapons;
    // A dozen saved reports, as after a few evenings of scans.
    const dir = path.join(gemsight.root, "reports");
    fs.mkdirSync(dir, { recursive: true });
    for (let i = 10; i < 22; i++) {
      const name = `scan_20261215_${i}0000`;
      const record = { ...essence(1), verdict: "trash", reason: "这个基质是养成材料，它不匹配任何已实装武器，而且这句话很长很长。", skip_reason: "" };
      fs.writeFileSync(
        path.join(dir, `${name}.json`),
        JSON.stringify({
          name,
          task_type: "essence",
          dry_run: false,
          source_report: null,
          started_at: `2026-12-15 ${i}:00:00`,
          finished_at: `2026-12-15 ${i}:01:00`,
          end_reason: "completed",
          total: 1,
          counts: {},
          summary: { visited: 1, treasure: 0, trash: 1, skipped: 0, restored: 0, clicks: 1, changed: 1 },
          records: [{ ...record, locked_before: false, deprecated_before: false, clicks: [{ button: "deprecate", clicked: true, verified: true }], locked_after: false, deprecated_after: true, after_verified: true, high_level: false, weapons_all_blocked: false, dry_run: false }],
        }),
      );
    }
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  for (const viewport of [
    { width: 1024, height: 768 },
    { width: 1280, height: 720 },
  ]) {
    for (const locale of ["zh-CN", "en"]) {
      test(`${viewport.width}×${viewport.height}, ${locale}: every page fits and no label is cut`, async () => {
        const { page, context } = await openPage(browser, { locale, viewport });
        await page.routeWebSocket(/\/ws\/events$/, (ws) => {
          const events = [{ type: "task_started", task_type: "essence" }, essence(1), essence(2)];
          ws.send(events.map((event) => JSON.stringify(event)).join("\n") + "\n");
        });
        // Counts for many weapons, as after a full scan.
        const counts = Object.fromEntries(weapons.slice(0, 24).map((weapon, i) => [weapon.id, i + 1]));
        await page.route("**/api/weapon_essence_counts", (route) => route.fulfill({ json: { counts } }));
        const found = {};
        await page.goto(`${gemsight.url()}/#/dashboard`);
        await page.getByTestId("weapon-counts").waitFor();
        const firstRow = page.getByTestId("essence-table").locator("tbody tr").first();
        await firstRow.waitFor();
        const top = (await firstRow.boundingBox()).y;
        if (top + 20 > viewport.height) found.table = `the essence table's first row at ${Math.round(top)}px`;
        const ready = {
          dashboard: () => page.getByTestId("weapon-counts"),
          log: () => page.getByTestId("log-viewport").getByText(/INFO|DEBUG/).first(),
          settings: () => page.getByTestId("non-five-star"),
          screenshots: () => page.getByTestId("preview").getByText(/\S/).first(),
          calibration: () => page.getByTestId("template-profiles"),
          reports: () => page.getByTestId("reports-list"),
        };
        for (const name of Object.keys(ready)) {
          await page.goto(`${gemsight.url()}/#/${name}`);
          await ready[name]().waitFor();
          await page.waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"));
          const problems = await page.evaluate(layoutProblems);
          if (problems.length) found[name] = problems;
        }
        // A report opened from a long list: its table begins within the first screen.
        await page.getByTestId("reports-list").getByText("scan_20261215_100000").click();
        const reportRow = page.getByTestId("report-table").locator("tbody tr").first();
        await reportRow.waitFor();
        const reportTop = (await reportRow.boundingBox()).y;
        if (reportTop + 20 > viewport.height) found.reportTable = `the report's first row at ${Math.round(reportTop)}px`;
        const problems = await page.evaluate(layoutProblems);
        if (problems.length) found.report = problems;
        await context.close();
        assert.deepEqual(found, {});
      });
    }
  }
});
