// Dashboard against the real gemsight: a refused action explained in plain words, and a scan of
// the simulated game started and stopped from the page with its progress, counts, table and log.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  Gemsight,
  launchBrowser,
  missingPrerequisite,
  openPage,
  simWindowMissing,
  startSimWindow,
} from "./harness.mjs";

const skip = missingPrerequisite();

describe("dashboard without a game window", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  test("a refused scan shows the refusal in plain words with the server's message", async () => {
    assert.ok(await gemsight.has("GET", "/api/scanning_status"), "gemsight serves the task endpoints");
    const { page, foreign, errors } = await openPage(browser);
    await page.goto(`${gemsight.url()}/`);
    await page.getByTestId("window-status").filter({ hasText: "未找到" }).waitFor();
    await page.getByTestId("start-essence").click();
    // The preflight found no window, so the page asks first; the start it then sends is refused.
    await page.getByTestId("start-anyway-confirm").click();
    const refusal = page.getByTestId("refusal");
    await refusal.waitFor();
    const text = await refusal.innerText();
    assert.match(text, /未找到游戏窗口（Norvane）。请先启动游戏，再试一次。/);
    assert.match(text, /Target window not found\. Tried titles: Norvane/);
    assert.equal(await page.getByTestId("task-status").innerText(), "空闲");

    // The same refusal in English once the language is switched.
    await page.getByTestId("language").click();
    await page.locator(".n-base-select-option", { hasText: "English" }).click();
    await page.getByTestId("recognize-once").click();
    await page.getByTestId("refusal").filter({ hasText: "The game window (Norvane) was not found." }).waitFor();
    assert.deepEqual(foreign, []);
    assert.deepEqual(errors, []);
  });
});

const displayReason = simWindowMissing();

describe("dashboard driving a scan of the simulated game", { skip: skip ?? displayReason ?? false }, () => {
  let sim;
  let gemsight;
  let browser;

  before(async () => {
    sim = await startSimWindow({ resolution: "1920x1080", seed: 11, count: 40 });
    gemsight = await Gemsight.start({ display: true });
    browser = await launchBrowser();
    for (const [method, pathname] of [
      ["GET", "/api/scanning_status"],
      ["GET", "/api/static/weapons"],
    ]) {
      assert.ok(await gemsight.has(method, pathname), `gemsight serves ${pathname}`);
    }
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
    await sim?.stop();
  });

  test("start and stop a scan: progress, counts, table and coloured log lines", async () => {
    const { page, foreign, errors } = await openPage(browser);
    await page.goto(`${gemsight.url("localhost")}/`);
    await page.getByTestId("window-status").filter({ hasText: /已找到/ }).waitFor({ timeout: 15000 });

    await page.getByTestId("start-essence").click();
    await page.getByTestId("task-status").filter({ hasText: "基质扫描运行中" }).waitFor({ timeout: 15000 });
    // Progress names the page, the cell and the essences so far.
    await page
      .getByTestId("progress")
      .filter({ hasText: /^第 \d+ 页 · 第 \d+ 行第 \d+ 列 · 已判定 ([3-9]|\d{2,}) 个基质 · 用时 \d\d:\d\d$/ })
      .waitFor({ timeout: 60000 });
    const rows = page.getByTestId("essence-table").locator("tbody tr");
    assert.ok((await rows.count()) >= 3, "the table lists the judged essences");
    await page.getByTestId("stop-task").filter({ hasText: "停止基质扫描" }).click();
    await page.getByTestId("progress").filter({ hasText: /基质扫描已停止：共 \d+ 个基质/ }).waitFor({ timeout: 30000 });
    await page.getByTestId("task-status").filter({ hasText: "空闲" }).waitFor();

    // The counts and the table agree with what the server counted.
    const counts = (await gemsight.call("GET", "/api/weapon_essence_counts")).body.counts;
    const shown = await page.getByTestId("weapon-counts").locator("[data-weapon]").count().catch(() => 0);
    assert.equal(shown, Object.keys(counts).length);
    const firstRow = await rows.last().innerText();
    assert.match(firstRow, /宝藏|养成材料|跳过/);
    assert.match(firstRow, /Lv\.\d/);

    // Filtering by verdict keeps only that verdict.
    await page.getByTestId("verdict-filter").locator("[data-value='treasure']").click();
    for (const text of await rows.allInnerTexts()) {
      if (!/无数据|No Data/.test(text)) assert.match(text, /宝藏/);
    }

    // A preview of the real game says so while it runs and when it is stopped, and its stop answers
    // what it stopped.
    await page.getByTestId("preview-essence").click();
    await page.getByTestId("task-status").filter({ hasText: "预览运行中" }).waitFor({ timeout: 15000 });
    await page.getByTestId("progress").filter({ hasText: /^预览（不点击按钮）· 第 \d+ 页 .* 已判定 [2-9]/ }).waitFor({ timeout: 60000 });
    const stopRequest = page.waitForRequest((request) => request.url().endsWith("/api/stop_task"));
    await page.getByTestId("stop-task").filter({ hasText: "停止预览" }).click();
    assert.deepEqual(JSON.parse((await stopRequest).postData()), { task_type: "essence" });
    await page.getByTestId("stop-notice").filter({ hasText: "已停止：预览。" }).waitFor({ timeout: 30000 });
    await page.getByTestId("progress").filter({ hasText: /^预览已停止：共 \d+ 个基质/ }).waitFor();
    for (const text of await rows.allInnerTexts()) assert.doesNotMatch(text, /(^|\s)(锁定|解锁|标记弃用|取消弃用)(\s|$)/);
    await page.getByTestId("nav").getByText("仪表盘").click();

    // The log shows the scan's lines with their colours.
    await page.getByTestId("nav").getByText("日志").click();
    const viewport = page.getByTestId("log-viewport");
    await page.getByTestId("log-search").locator("input").fill("正在扫描");
    await viewport.getByText(/正在扫描第 \d+ 行第 \d+ 列的基质/).first().waitFor();
    assert.ok((await viewport.locator("span.ansi-fg-2").count()) > 0, "time stamps are green");
    assert.deepEqual(foreign, []);
    assert.deepEqual(errors, []);
  });
});
