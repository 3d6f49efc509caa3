// What the dashboard says about a task, against the real gemsight with the event stream played by
// the test: the stop button only ever stops (and waits for its answer), a preview says it is one and
// what it would click, every end reason reads as words with what to do (an unknown one as sent), and
// an alert goes once its cause is gone. No game window is needed: the events stand for the task.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, dashboardWithEvents, launchBrowser, missingPrerequisite, openPage, playEventStream } from "./harness.mjs";

const skip = missingPrerequisite();

const essence = (overrides = {}) => ({
  type: "essence",
  page: 1,
  row: 1,
  column: 1,
  stats: [null, null, null],
  levels: [null, null, null],
  rarity: "5",
  locked: false,
  deprecated: false,
  quality: "treasure",
  matched_weapons: [],
  actions: [],
  ...overrides,
});
const finished = (task_type, reason) => ({ type: "task_finished", task_type, reason, total: 0, counts: {} });

describe("task feedback on the dashboard", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    browser = await launchBrowser();
    assert.ok(await gemsight.has("POST", "/api/stop_task"), "gemsight serves the stop request");
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  test("the stop button asks for a stop, waits for the answer and never starts a task", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight);
    // The page believes a claimer runs that the server has already finished.
    send({ type: "task_started", task_type: "delivery_claim" });
    const stopButton = page.getByTestId("stop-task");
    await stopButton.filter({ hasText: "停止交付领取" }).waitFor();
    assert.equal(await page.getByTestId("start-essence").count(), 0, "no start button while a task runs");

    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route("**/api/stop_task", async (route) => {
      await held;
      await route.continue();
    });
    const sent = page.waitForRequest((request) => request.url().endsWith("/api/stop_task"));
    await stopButton.click();
    const request = await sent;
    assert.deepEqual(JSON.parse(request.postData()), { task_type: "delivery_claim" });
    // In flight: the button cannot send again.
    assert.equal(await stopButton.isDisabled(), true);
    release();
    await page.getByTestId("stop-notice").filter({ hasText: "没有正在运行的任务，什么也没有做。" }).waitFor();
    assert.deepEqual((await gemsight.call("GET", "/api/scanning_status")).body, { is_running: false });
    assert.ok(!gemsight.output.includes("正在启动扫描服务"), "nothing was started");

    // The end, as the stream tells it, brings the start buttons back at once.
    send(finished("delivery_claim", "stopped"));
    await page.getByTestId("start-essence").waitFor({ timeout: 1000 });
    assert.equal(await stopButton.count(), 0);
    assert.deepEqual(errors, []);
  });

  test("a preview says it is one, and what it would click", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight);
    send(
      { type: "task_started", task_type: "essence", dry_run: true },
      essence({ locked: true, actions: ["lock"], dry_run: true }),
      essence({ column: 2, rarity: "other", quality: "trash", actions: ["deprecate"], dry_run: true }),
    );
    await page.getByTestId("task-status").filter({ hasText: "预览运行中" }).waitFor();
    await page.getByTestId("stop-task").filter({ hasText: "停止预览" }).waitFor();
    await page.getByTestId("progress").filter({ hasText: /^预览（不点击按钮）· 第 1 页/ }).waitFor();
    const table = page.getByTestId("essence-table");
    await table.getByText("将解锁").waitFor();
    await table.getByText("将标记弃用").waitFor();
    assert.equal(await table.getByText(/点击锁定按钮|^锁定$/).count(), 0);
    // Rarities in words: stars, and "other" named, not shown raw.
    await table.getByText("5 星").waitFor();
    await table.getByText("其他", { exact: true }).waitFor();

    send(finished("essence", "completed"));
    await page.getByTestId("progress").filter({ hasText: /^预览已完成：共 2 个基质/ }).waitFor();
    await page.getByTestId("end-advice").filter({ hasText: "没有点击任何按钮" }).waitFor();
    assert.deepEqual(errors, []);
  });

  // A click whose effect no later capture showed (its check failed, or the task stopped first) may
  // not have reached the game: it is named and marked apart from the confirmed ones, in either language.
  test("clicks no capture confirmed are set apart from confirmed ones", async () => {
    for (const [locale, done, unconfirmed, unchecked] of [
      ["zh-CN", /^锁定$/, "⚠ 已点标记弃用，未确认生效", "⚠ 已点解锁，未确认生效"],
      ["en", /^Locked$/, "⚠ Deprecate clicked, not confirmed", "⚠ Unlock clicked, not confirmed"],
    ]) {
      const { page, send, errors, context } = await dashboardWithEvents(browser, gemsight, { locale });
      send(
        { type: "task_started", task_type: "essence" },
        essence({
          actions: ["lock", "deprecate"],
          clicks: [
            { button: "lock", clicked: true, verified: true, verification: "verified", attempts: 1 },
            { button: "deprecate", clicked: true, verified: false, verification: "failed", attempts: 1 },
          ],
        }),
        essence({
          column: 2,
          locked: true,
          actions: ["lock"],
          clicks: [{ button: "lock", clicked: true, verified: null, verification: null, attempts: 1 }],
        }),
      );
      const table = page.getByTestId("essence-table");
      await table.getByText(done).waitFor();
      const apart = table.locator("[data-unconfirmed]");
      await apart.filter({ hasText: unconfirmed }).waitFor();
      await apart.filter({ hasText: unchecked }).waitFor();
      assert.equal(await apart.count(), 2);
      assert.equal(await table.getByText(done).locator("xpath=self::*[@data-unconfirmed]").count(), 0);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("an undo on the dashboard: one stop button, restored cells counted and named by what they undid", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight);
    send(
      { type: "task_started", task_type: "undo", source_report: "scan_20261215_100000" },
      essence({ quality: "restore", locked: true, actions: ["lock"] }),
      essence({ column: 2, quality: "restore", deprecated: true, actions: ["deprecate"] }),
      essence({ column: 3, quality: "skip" }),
    );
    await page.getByTestId("task-status").filter({ hasText: "撤销运行中" }).waitFor();
    assert.equal(await page.getByTestId("stop-task").count(), 1);
    assert.equal(await page.getByTestId("stop-task").innerText(), "停止撤销");
    const table = page.getByTestId("essence-table");
    await table.getByText("解锁", { exact: true }).waitFor();
    await table.getByText("取消弃用", { exact: true }).waitFor();
    assert.equal(await table.getByText("restore").count(), 0, "no raw verdict");
    await page.getByTestId("verdict-filter").locator("[data-value='restore']").filter({ hasText: "已恢复 2" }).click();
    assert.equal(await table.locator("tbody tr").count(), 2);
    send({ type: "task_finished", task_type: "undo", reason: "completed", total: 0, counts: {} });
    await page.getByTestId("progress").filter({ hasText: /^撤销已完成：共 3 个基质/ }).waitFor();
    assert.deepEqual(errors, []);
  });

  test("a scan that ends in the background says so in the title and a notification; a summary links to the report", async () => {
    const opened = await openPage(browser);
    // The page is in the background, and the player allowed notifications.
    await opened.context.addInitScript(() => {
      let hidden = false;
      Object.defineProperty(document, "hidden", { get: () => hidden });
      window.setHidden = (value) => {
        hidden = value;
        document.dispatchEvent(new Event("visibilitychange"));
      };
      window.shown = [];
      window.Notification = class {
        static permission = "granted";
        static requestPermission = async () => "granted";
        constructor(title, options) {
          window.shown.push({ title, body: options?.body ?? "" });
        }
      };
    });
    const { page, errors } = opened;
    const { connected, send } = await playEventStream(page);
    await page.goto(`${gemsight.url()}/#/dashboard`);
    await connected;
    send(
      { type: "task_started", task_type: "essence" },
      essence({ actions: ["lock"] }),
      essence({ column: 2, locked: true, actions: ["lock", "deprecate"] }),
      essence({ column: 3, quality: "skip" }),
    );
    await page.getByTestId("task-status").filter({ hasText: "基质扫描运行中" }).waitFor();
    const title = await page.title();
    await page.evaluate(() => window.setHidden(true));
    send(finished("essence", "completed"));
    await page.waitForFunction(() => document.title.startsWith("● 基质扫描已完成"));
    const shown = await page.evaluate(() => window.shown);
    assert.equal(shown.length, 1);
    assert.equal(shown[0].title, "基质扫描已完成 — Gemsight");
    await page.evaluate(() => window.setHidden(false));
    await page.waitForFunction((original) => document.title === original, title);

    await page.getByTestId("end-summary").filter({ hasText: "锁定 1 · 解锁 1 · 标记弃用 1 · 取消弃用 0 · 跳过 1" }).waitFor();
    await page.getByTestId("open-reports").click();
    await page.getByTestId("reports-refresh").waitFor();
    assert.deepEqual(errors, []);
  });

  test("the first-run guide: the steps, the hotkeys on their buttons, gone once closed", async () => {
    const { page, errors } = await dashboardWithEvents(browser, gemsight);
    const guide = page.getByTestId("first-run-guide");
    await guide.filter({ hasText: "按 N 打开基质界面" }).waitFor();
    assert.match(await guide.innerText(), /滚动到最上方/);
    assert.match(await guide.innerText(), /Alt\+Delete/);
    assert.match(await page.getByTestId("start-essence").innerText(), /开始基质扫描\s*\]/);
    assert.match(await page.getByTestId("recognize-once").innerText(), /识别当前基质\s*\[/);
    await guide.locator(".n-base-close").click();
    await guide.waitFor({ state: "detached" });
    await page.reload();
    await page.getByTestId("start-essence").waitFor();
    assert.equal(await guide.count(), 0, "closed for good in this browser");
    assert.deepEqual(errors, []);
  });

  test("the per-weapon counts are the server's, even when a finished task's event said more", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight);
    const weapon = (await gemsight.call("GET", "/api/static/weapons")).body.weapons[0].id;
    // A restarted server: its counts are empty, while the replayed end of an older scan had some.
    send({ type: "task_started", task_type: "essence" }, essence(), {
      type: "task_finished",
      task_type: "essence",
      reason: "completed",
      total: 1,
      counts: { [weapon]: 3 },
    });
    await page.getByTestId("progress").filter({ hasText: "基质扫描已完成" }).waitFor();
    await page.getByText("还没有统计。").waitFor();
    assert.equal(await page.getByTestId("weapon-counts").count(), 0);
    assert.deepEqual((await gemsight.call("GET", "/api/weapon_essence_counts")).body, { counts: {} });
    assert.deepEqual(errors, []);
  });

  test("every end reason reads as words with what to do; an unknown one is shown as sent", async () => {
    const cases = [
      ["zh-CN", "click_unverified", /基质扫描已中止：点击未确认/, /以管理员身份运行 Gemsight/],
      ["en", "click_unverified", /Essence scan aborted: clicks not confirmed/, /run Gemsight as administrator/],
      ["zh-CN", "input_blocked", /基质扫描已结束（input_blocked）/, /“input_blocked”/],
      // No game window here: a lost window is told as a closed one, an error as the game gone mid-task.
      ["zh-CN", "window_lost", /基质扫描已中断/, /游戏窗口已关闭或找不到/],
      ["en", "error", /Essence scan ended with an error/, /The game window closed while the task ran/],
    ];
    for (const [locale, reason, progress, advice] of cases) {
      const { page, send, errors, context } = await dashboardWithEvents(browser, gemsight, { locale });
      send({ type: "task_started", task_type: "essence" }, essence(), finished("essence", reason));
      await page.getByTestId("progress").filter({ hasText: progress }).waitFor();
      await page.getByTestId("end-advice").filter({ hasText: advice }).waitFor();
      // The page keeps working after the end: the clock and the next task still show.
      send({ type: "task_started", task_type: "delivery_claim" });
      await page.getByTestId("progress").filter({ hasText: /等待第一次刷新|Waiting for the first refresh/ }).waitFor();
      assert.deepEqual(errors, [], `${locale} ${reason}`);
      await context.close();
    }
  });

  test("a window alert goes once the window is back", async () => {
    const { page, errors } = await dashboardWithEvents(browser, gemsight);
    // The preflight's window check answers, first without a window, then with one in front.
    let windowThere = false;
    await page.route("**/api/preflight?*", (route) =>
      route.fulfill({
        json: {
          screen: "essence",
          status: windowThere ? "ok" : "fail",
          checked_at: new Date().toISOString(),
          elapsed_ms: 1,
          checks: [
            {
              id: "window",
              status: windowThere ? "ok" : "fail",
              reason: windowThere ? "" : "not_found",
              skipped: false,
              message: { "zh-CN": "", en: "" },
              fix: null,
              details: { title: "Norvane", found: windowThere, minimised: false, foreground: windowThere },
            },
          ],
        },
      }),
    );
    await page.getByTestId("window-status").filter({ hasText: "未找到" }).waitFor();
    await page.getByTestId("start-essence").click();
    await page.getByTestId("start-anyway-confirm").click();
    await page.getByTestId("refusal").filter({ hasText: "未找到游戏窗口" }).waitFor();
    windowThere = true;
    await page.getByTestId("window-status").filter({ hasText: "已找到，在前台" }).waitFor({ timeout: 8000 });
    await page.getByTestId("refusal").waitFor({ state: "detached", timeout: 2000 });
    assert.deepEqual(errors, []);
  });
});
