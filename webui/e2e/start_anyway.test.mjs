// "Start anyway?" on the dashboard, against the real gemsight with canned preflight answers: a start
// while the preflight shows a problem for the task is held until the player says to start anyway, in
// both languages; the request then sent is the same as without the question, and without a problem
// nothing is asked.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

const text = (zh, en) => ({ "zh-CN": zh, en });

function preflightAnswer(screen, windowStatus) {
  const window = {
    id: "window",
    status: windowStatus,
    reason: windowStatus === "ok" ? "ok" : "not_found",
    skipped: false,
    message: text("窗口。", "Window."),
    fix: null,
    details: { title: "Norvane", found: windowStatus === "ok", minimised: false, foreground: windowStatus === "ok" },
  };
  return { screen, status: windowStatus, checked_at: new Date().toISOString(), elapsed_ms: 2, checks: [window] };
}

describe("start anyway", { skip: skip ?? false }, () => {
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

  for (const locale of ["zh-CN", "en"]) {
    test(`${locale}: a start while the preflight fails for the task asks first`, async () => {
      const { page, errors } = await openPage(browser, { locale });
      const zh = locale === "zh-CN";
      let windowStatus = "fail";
      await page.route("**/api/preflight?*", (route) => {
        const screen = new URL(route.request().url()).searchParams.get("screen");
        return route.fulfill({ json: preflightAnswer(screen, windowStatus) });
      });
      const starts = [];
      await page.route("**/api/toggle_scanning", (route) => {
        starts.push(route.request().postDataJSON());
        return route.fulfill({ json: null });
      });
      await page.goto(`${gemsight.url()}/#/dashboard`);
      await page.locator('[data-testid="preflight-check"][data-check="window"][data-status="fail"]').waitFor();

      // Asked, naming the problem; cancelling sends nothing.
      await page.getByTestId("start-essence").click();
      const question = page.getByTestId("start-anyway");
      await question.waitFor();
      assert.match(await question.innerText(), zh ? /游戏窗口[\s\S]*仍要开始吗/ : /Game window[\s\S]*Start anyway\?/);
      await page.getByTestId("start-anyway-cancel").click();
      await question.waitFor({ state: "detached" });
      assert.deepEqual(starts, []);

      // Start anyway: exactly the request a start sends.
      await page.getByTestId("start-claim").click();
      await question.waitFor();
      const sent = page.waitForResponse((response) => response.url().endsWith("/api/toggle_scanning"));
      await page.getByTestId("start-anyway-confirm").click();
      await sent;
      await question.waitFor({ state: "detached" });
      assert.deepEqual(starts, [{ task_type: "delivery_claim" }]);

      // Nothing fails: no question, the start goes at once.
      windowStatus = "ok";
      await page.locator('[data-testid="preflight-check"][data-check="window"][data-status="ok"]').waitFor({ timeout: 10000 });
      const sentAtOnce = page.waitForResponse((response) => response.url().endsWith("/api/toggle_scanning"));
      await page.getByTestId("start-essence").click();
      await sentAtOnce;
      assert.equal(await question.count(), 0);
      assert.deepEqual(starts.at(-1), { task_type: "essence" });
      assert.deepEqual(errors, []);
    });
  }
});
