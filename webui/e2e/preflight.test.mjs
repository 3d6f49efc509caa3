// The dashboard's preflight panel against the real gemsight: with no game window the real answer
// fails the window check; with canned answers served in the page (fail, then warn, then ok) the
// panel and the window status follow each new answer in both languages, the screen asked follows
// the task chosen, an unknown check is shown as sent, and no screenshot is ever asked for to learn
// the window's state.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, playEventStream } from "./harness.mjs";

const skip = missingPrerequisite();

const text = (zh, en) => ({ "zh-CN": zh, en });

function windowCheck({ found, minimised = false, foreground }) {
  if (!found) {
    return {
      id: "window",
      status: "fail",
      reason: "not_found",
      skipped: false,
      message: text("未找到游戏窗口。", "The game window was not found."),
      fix: text("请先启动游戏。", "Start the game first."),
      details: { title: "Norvane", found, minimised, foreground },
    };
  }
  return {
    id: "window",
    status: foreground ? "ok" : "warn",
    reason: foreground ? "" : "background",
    skipped: false,
    message: foreground ? text("窗口在最前面。", "The window is in front.") : text("窗口不在最前面。", "The window is behind another."),
    fix: foreground ? null : text("扫描会把它切到前台。", "A scan brings it forward."),
    details: { title: "Norvane", found, minimised, foreground },
  };
}

function answer(screen, window, extra = []) {
  const checks = [window, ...extra];
  const status = checks.some((c) => c.status === "fail") ? "fail" : checks.some((c) => c.status === "warn") ? "warn" : "ok";
  return { screen, status, checked_at: new Date().toISOString(), elapsed_ms: 3.5, checks };
}

describe("dashboard preflight panel", { skip: skip ?? false }, () => {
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

  test("without a game window the server's own answer fails the window check", async () => {
    const { page, errors } = await openPage(browser);
    const screenshots = [];
    page.on("request", (request) => {
      if (new URL(request.url()).pathname.startsWith("/api/screenshot")) screenshots.push(request.url());
    });
    await page.goto(`${gemsight.url()}/#/dashboard`);
    const windowRow = page.locator('[data-testid="preflight-check"][data-check="window"]');
    await windowRow.waitFor();
    assert.equal(await windowRow.getAttribute("data-status"), "fail");
    assert.match(await windowRow.innerText(), /游戏窗口/);
    assert.match(await page.getByTestId("window-status").innerText(), /未找到/);
    assert.deepEqual(screenshots, []);
    assert.deepEqual(errors, []);
  });

  for (const locale of ["zh-CN", "en"]) {
    test(`${locale}: the panel and the window status follow each new answer`, async () => {
      const { page, errors } = await openPage(browser, { locale });
      const zh = locale === "zh-CN";
      const asked = [];
      let served = (screen) =>
        answer(screen, windowCheck({ found: false }), [
          {
            id: "lens_flare",
            status: "strange",
            reason: "flare_seen",
            skipped: false,
            message: null,
            fix: null,
            details: {},
          },
        ]);
      await page.route("**/api/preflight?*", (route) => {
        const screen = new URL(route.request().url()).searchParams.get("screen");
        asked.push(screen);
        return route.fulfill({ json: served(screen) });
      });
      await page.goto(`${gemsight.url()}/#/dashboard`);
      const row = (id) => page.locator(`[data-testid="preflight-check"][data-check="${id}"]`);
      const windowStatus = page.getByTestId("window-status");

      // fail: the window row with its message and fix; an unknown check with its id and reason.
      await row("window").filter({ hasText: zh ? "未找到游戏窗口。" : "The game window was not found." }).waitFor();
      assert.equal(await row("window").getAttribute("data-status"), "fail");
      assert.match(await row("window").getByTestId("preflight-fix").innerText(), zh ? /请先启动游戏。/ : /Start the game first\./);
      assert.match(await row("lens_flare").innerText(), /lens_flare[\s\S]*flare_seen/);
      assert.match(await row("lens_flare").innerText(), /strange/);
      assert.match(await windowStatus.innerText(), zh ? /未找到/ : /Not found/);
      assert.equal(asked[0], "essence");

      // warn: found but behind; the next refresh shows it without a reload.
      served = (screen) => answer(screen, windowCheck({ found: true, foreground: false }));
      await row("window").and(page.locator('[data-status="warn"]')).waitFor();
      assert.match(await row("window").innerText(), zh ? /窗口不在最前面。[\s\S]*扫描会把它切到前台。/ : /behind another\.[\s\S]*brings it forward\./);
      assert.equal(await row("lens_flare").count(), 0);
      assert.match(await windowStatus.innerText(), zh ? /已找到，不在前台/ : /Found, not in front/);

      // ok: in front, no fix shown; the delivery screen is asked once chosen.
      served = (screen) => answer(screen, windowCheck({ found: true, foreground: true }));
      await page.getByTestId("preflight-screen").getByText(zh ? "委托领取" : "Delivery claimer").click();
      await row("window").and(page.locator('[data-status="ok"]')).waitFor();
      assert.equal(await row("window").getByTestId("preflight-fix").count(), 0);
      assert.match(await windowStatus.innerText(), zh ? /在前台/ : /in front/);
      assert.match(await page.getByTestId("preflight-status").innerText(), zh ? /一切就绪/ : /All set/);
      assert.equal(asked.at(-1), "delivery");
      assert.deepEqual(errors, []);
    });
  }

  test("while a task runs the panel makes way, and comes back when it ends", async () => {
    const { page, errors } = await openPage(browser, { locale: "en" });
    const { connected, send } = await playEventStream(page);
    await page.goto(`${gemsight.url()}/#/dashboard`);
    await connected;
    await page.locator('[data-testid="preflight-check"][data-check="window"]').waitFor();
    send({ type: "task_started", task_type: "essence" });
    await page.getByTestId("preflight").waitFor({ state: "detached" });
    send({ type: "task_finished", task_type: "essence", reason: "completed" });
    await page.locator('[data-testid="preflight-check"][data-check="window"]').waitFor();
    assert.deepEqual(errors, []);
  });

  test("a failing preflight request is said in the panel, not thrown", async () => {
    const { page, errors } = await openPage(browser, { locale: "en" });
    await page.route("**/api/preflight?*", (route) => route.fulfill({ status: 500, json: { detail: "capture backend crashed" } }));
    await page.goto(`${gemsight.url()}/#/dashboard`);
    await page.getByTestId("preflight-status").filter({ hasText: "Could not check: capture backend crashed" }).waitFor();
    assert.deepEqual(errors, []);
  });
});
