// Screenshots page against the real gemsight: without a game window the preview explains why it has
// no picture and logs no error, the folder opens from the page, and a title the server would refuse
// is caught beside its field; with the simulated game's window a saved picture is shown on the page.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, simWindowMissing, startSimWindow } from "./harness.mjs";

const skip = missingPrerequisite();

describe("screenshots page without a game window", { skip: skip ?? false }, () => {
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

  test("the preview says the game window is missing and stops asking while hidden", async () => {
    assert.ok(await gemsight.has("GET", "/api/screenshot"), "gemsight serves /api/screenshot");
    const { page } = await openPage(browser);
    let captures = 0;
    page.on("request", (request) => {
      if (request.url().includes("/api/screenshot?") && !request.url().includes("width=1&")) captures++;
    });
    await page.goto(`${gemsight.url()}/#/screenshots`);
    await page.getByTestId("preview").getByText("未找到游戏窗口（Norvane）").waitFor();
    // Another page shown: the preview stops asking.
    await page.goto(`${gemsight.url()}/#/settings`);
    const before = captures;
    await page.waitForTimeout(2500);
    assert.equal(captures, before);
  });

  // The capture endpoint's guard logs an error for every request without a game window; the page
  // asks the quiet preflight instead until the window is found, so neither page fills the log.
  test("while the game window is missing, neither the preview nor the dashboard logs an error", async () => {
    const { page, errors } = await openPage(browser);
    const asked = [];
    page.on("request", (request) => asked.push(new URL(request.url()).pathname));
    // Console lines without their colours, at ERROR.
    const errorLines = () =>
      gemsight.output
        // eslint-disable-next-line no-control-regex
        .replace(/\x1b\[[0-9;]*m/g, "")
        .split("\n")
        .filter((line) => line.includes("[ERROR]"));
    const errorsBefore = errorLines().length;
    const preflights = () => asked.filter((pathname) => pathname === "/api/preflight").length;
    const waitForPreflights = async (count) => {
      while (preflights() < count) await page.waitForRequest((request) => request.url().includes("/api/preflight"));
    };
    await page.goto(`${gemsight.url()}/#/screenshots`);
    await page.getByTestId("preview").getByText("未找到游戏窗口（Norvane）").waitFor();
    // Two checks a few seconds apart on this page, then two on the dashboard.
    await waitForPreflights(2);
    await page.goto(`${gemsight.url()}/#/dashboard`);
    await waitForPreflights(4);
    assert.equal(asked.filter((pathname) => pathname === "/api/screenshot").length, 0, "no capture asked of a missing window");
    const logged = errorLines();
    assert.equal(logged.length, errorsBefore, logged.join("\n"));
    assert.deepEqual(errors, []);
  });

  test("the screenshots folder opens from the page, and a failure is explained", async () => {
    assert.ok(await gemsight.has("POST", "/api/open_screenshots_folder"), "gemsight serves /api/open_screenshots_folder");
    for (const [locale, status, text] of [
      ["zh-CN", 200, "已打开截图文件夹"],
      ["en", 200, "Screenshots folder opened"],
      ["en", 500, "Gemsight hit an internal error; the log has the details."],
    ]) {
      const { page, context } = await openPage(browser, { locale });
      // The machine's file manager is not started from a test: the answer is the server's, played here.
      await page.route("**/api/open_screenshots_folder", (route) =>
        route.fulfill({ status, contentType: "application/json", body: status === 200 ? "null" : '{"detail":"cannot start xdg-open"}' }),
      );
      await page.goto(`${gemsight.url()}/#/screenshots`);
      const sent = page.waitForRequest((request) => request.url().endsWith("/api/open_screenshots_folder"));
      await page.getByTestId("shot-open-folder").click();
      assert.equal((await sent).method(), "POST");
      await page.getByText(text).first().waitFor();
      await context.close();
    }
  });

  test("a title with a space is refused beside its field and cannot be sent", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/screenshots`);
    const title = page.getByTestId("shot-title").locator("input");
    await title.fill("my shot");
    await page.getByText("标题只能包含字母、数字和连字符（-），不能为空。").waitFor();
    assert.equal(await page.getByTestId("shot-save").isDisabled(), true);
    await title.fill("my-shot");
    await page.getByText("只能包含字母、数字和连字符，会成为文件名的一部分。").waitFor();
    assert.equal(await page.getByTestId("shot-save").isDisabled(), false);
  });
});

describe("screenshots page with the simulated game", { skip: skip ?? simWindowMissing() ?? false }, () => {
  let sim;
  let gemsight;
  let browser;

  before(async () => {
    sim = await startSimWindow({ resolution: "1600x900", seed: 3, count: 20 });
    gemsight = await Gemsight.start({ display: true });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
    await sim?.stop();
  });

  test("a saved screenshot is shown on the page, served from the screenshots folder", async () => {
    const { page, errors } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/screenshots`);
    await page.getByTestId("shot-title").locator("input").fill("Proof-1");
    const saved = page.waitForResponse((response) => response.url().endsWith("/api/take_and_save_screenshot"));
    await page.getByTestId("shot-save").click();
    const answer = await (await saved).json();
    assert.equal(answer.success, true, answer.message);
    const image = page.getByTestId("shot-saved-image");
    await image.waitFor();
    await page.waitForFunction(() => document.querySelector("[data-testid='shot-saved-image']")?.complete === true);
    assert.deepEqual(
      await image.evaluate((img) => [img.naturalWidth, img.naturalHeight]),
      [1600, 900],
      "the picture at the window's own size",
    );
    const src = await image.getAttribute("src");
    assert.equal(src, `api/screenshots/${answer.file_name}`);
    const served = await page.request.get(new URL(src, `${gemsight.url()}/`).toString());
    assert.equal(served.status(), 200);
    assert.deepEqual(await served.body(), fs.readFileSync(path.join(gemsight.root, "screenshots", answer.file_name)));
    assert.deepEqual(errors, []);
  });
});
