// Reports page against the real gemsight with a saved scan report in its folder: the list, the
// table with its filters, the CSV download, clicks no capture confirmed set apart from made ones, the
// undo's confirmation (refused here for want of a game window, in plain words), and the dashboard's
// preview button asking for a dry run.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();
const NAME = "scan_20261215_100000";

function record(column, verdict, clicks, reason) {
  return {
    page: 1,
    row: 1,
    column,
    stats: ["attr_vigor", null, "skill_tide"],
    levels: [2, null, 1],
    rarity: "5",
    locked_before: false,
    deprecated_before: false,
    verdict,
    reason,
    skip_reason: verdict === "skip" ? "non_five_star" : "",
    matched_weapons: [],
    high_level: false,
    weapons_all_blocked: false,
    dry_run: false,
    clicks: clicks.map((button) => ({ button, clicked: true, verified: true })),
    locked_after: clicks.includes("lock"),
    deprecated_after: clicks.includes("deprecate"),
    after_verified: null,
  };
}

function writeReportFile(root, report) {
  const dir = path.join(root, "reports");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, `${report.name}.json`), JSON.stringify(report));
}

// A preview that would unlock a locked essence, and a scan whose unlock click did not reach the game.
const PREVIEW_NAME = "scan_20261215_110000";
const UNVERIFIED_NAME = "scan_20261215_120000";
function writeOtherReports(root) {
  const unlock = (dryRun) => ({
    ...record(1, "trash", [], "这个基质是养成材料，它不匹配任何已实装武器。"),
    locked_before: true,
    dry_run: dryRun,
    clicks: [{ button: "lock", clicked: !dryRun, verified: dryRun ? null : false }],
  });
  const base = {
    task_type: "essence",
    source_report: null,
    total: 1,
    counts: {},
    summary: { visited: 1, treasure: 0, trash: 1, skipped: 0, restored: 0, clicks: 0, changed: 0 },
  };
  writeReportFile(root, {
    ...base,
    name: PREVIEW_NAME,
    dry_run: true,
    started_at: "2026-12-15 11:00:00",
    finished_at: "2026-12-15 11:01:00",
    end_reason: "completed",
    records: [unlock(true)],
  });
  writeReportFile(root, {
    ...base,
    name: UNVERIFIED_NAME,
    dry_run: false,
    started_at: "2026-12-15 12:00:00",
    finished_at: "2026-12-15 12:01:00",
    end_reason: "click_unverified",
    summary: { ...base.summary, clicks: 1, changed: 1 },
    records: [unlock(false)],
  });
}

function writeReport(root) {
  const records = [
    record(1, "treasure", ["lock"], "这个基质是宝藏，因为它符合你设定的宝藏基质条件。"),
    record(2, "trash", ["deprecate"], "这个基质是养成材料，它不匹配任何已实装武器。"),
    record(3, "trash", [], "这个基质是养成材料，它不匹配任何已实装武器。"),
    record(4, "skip", [], "这个基质是非无瑕基质，已根据设置跳过处理。"),
  ];
  const report = {
    name: NAME,
    task_type: "essence",
    dry_run: false,
    source_report: null,
    started_at: "2026-12-15 10:00:00",
    finished_at: "2026-12-15 10:01:00",
    end_reason: "completed",
    total: 3,
    counts: {},
    summary: { visited: 4, treasure: 1, trash: 2, skipped: 1, restored: 0, clicks: 2, changed: 2 },
    records,
  };
  const dir = path.join(root, "reports");
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, `${NAME}.json`), JSON.stringify(report));
  fs.writeFileSync(path.join(dir, `${NAME}.csv`), "\uFEFF页,行,列\r\n1,1,1\r\n");
}

describe("scan reports page", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    writeReport(gemsight.root);
    writeOtherReports(gemsight.root);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  test("lists the report, filters its records and offers the CSV", async () => {
    assert.ok(await gemsight.has("GET", "/api/reports"), "gemsight serves /api/reports");
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/reports`);
    await page.getByTestId("reports-list").getByText(NAME).click();
    const table = page.getByTestId("report-table");
    await table.getByText("第 1 页 1 行 4 列").waitFor();
    assert.equal(await table.locator("tbody tr").count(), 4);

    await page.getByTestId("filter-changed").click();
    await table.getByText("第 1 页 1 行 3 列").waitFor({ state: "detached" });
    assert.equal(await table.locator("tbody tr").count(), 2);
    await page.getByTestId("filter-changed").click();
    await page.getByTestId("filter-text").locator("input").fill("非无瑕");
    await table.getByText("第 1 页 1 行 1 列").waitFor({ state: "detached" });
    assert.equal(await table.locator("tbody tr").count(), 1);

    const href = await page.getByTestId("download-csv").getAttribute("href");
    const csv = await page.request.get(new URL(href, `${gemsight.url()}/`).toString());
    assert.equal(csv.status(), 200);
    assert.match(csv.headers()["content-type"], /^text\/csv/);
    assert.equal((await csv.body()).subarray(0, 3).toString("hex"), "efbbbf");
  });

  test("a preview's report says so and what it would click; a click that is an unlock is named so", async () => {
    for (const locale of ["zh-CN", "en"]) {
      const { page, errors, context } = await openPage(browser, { locale });
      await page.goto(`${gemsight.url()}/#/reports`);
      const zh = locale === "zh-CN";
      const list = page.getByTestId("reports-list");
      await list.locator(`[data-name='${PREVIEW_NAME}']`).filter({ hasText: zh ? "预览" : "Preview" }).waitFor();
      await list
        .locator(`[data-name='${UNVERIFIED_NAME}']`)
        .filter({ hasText: zh ? "已中止：点击未确认" : "aborted: clicks not confirmed" })
        .waitFor();
      await list.getByText(PREVIEW_NAME).click();
      await page.getByTestId("report-kind").filter({ hasText: zh ? "预览" : "Preview" }).waitFor();
      const table = page.getByTestId("report-table");
      await table.getByText(zh ? "将解锁" : "Would unlock").waitFor();
      // The scan's unlock was clicked but no later capture confirmed it: named apart from a made one.
      await list.getByText(UNVERIFIED_NAME).click();
      const unconfirmed = table.locator("[data-unconfirmed]");
      await unconfirmed.filter({ hasText: zh ? "已点解锁，未确认生效" : "Unlock clicked, not confirmed" }).waitFor();
      assert.equal(await table.getByText(zh ? /^解锁$/ : /^Unlocked$/).count(), 0);
      assert.equal(await table.getByText(/点击锁定按钮|Clicked lock|not clicked/).count(), 0);
      // A confirmed click reads as done, with nothing set apart.
      await list.getByText(NAME).click();
      await table.getByText(zh ? /^锁定$/ : /^Locked$/).waitFor();
      assert.equal(await table.locator("[data-unconfirmed]").count(), 0);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("the undo says what it will do and, without a game window, why it cannot", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/reports`);
    await page.getByTestId("reports-list").getByText(NAME).click();
    await page.getByTestId("undo").click();
    const confirm = page.getByTestId("undo-confirm");
    await confirm.waitFor();
    const text = await confirm.textContent();
    assert.match(text, /改动过的 2 个基质/);
    assert.match(text, /共 2 次点击/);
    const undoRequest = page.waitForRequest((request) => request.url().endsWith(`/api/reports/${NAME}/undo`));
    await page.locator(".n-popconfirm__action button").last().click();
    assert.equal((await undoRequest).method(), "POST");
    await page.getByText("未找到游戏窗口（Norvane）").first().waitFor();
  });

  test("the dashboard's preview button asks for a dry run", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/dashboard`);
    // Without a game window the preflight fails, so the dashboard asks before it sends the start.
    await page.locator('[data-testid="preflight-check"][data-check="window"][data-status="fail"]').waitFor();
    const sent = page.waitForRequest((request) => request.url().endsWith("/api/toggle_scanning"));
    await page.getByTestId("preview-essence").click();
    await page.getByTestId("start-anyway-confirm").click();
    assert.deepEqual(JSON.parse((await sent).postData()), { task_type: "essence", dry_run: true });
    await page.getByText("未找到游戏窗口（Norvane）").first().waitFor();
  });
});
