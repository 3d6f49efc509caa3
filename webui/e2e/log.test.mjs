// Log page against the real gemsight: coloured lines from /ws/logs, the level filter, search, and
// auto-scroll that pauses while the reader looks back and resumes at the bottom.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

// Each /ws/logs connection that opens and closes logs an INFO and a DEBUG line on both ends.
async function makeLogLines(page, connections) {
  await page.evaluate(async (count) => {
    for (let i = 0; i < count; i++) {
      const socket = new WebSocket(`ws://${location.host}/ws/logs`);
      await new Promise((resolve) => {
        socket.onopen = resolve;
        socket.onerror = resolve;
      });
      socket.close();
    }
  }, connections);
}

describe("log page", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    browser = await launchBrowser();
    assert.ok(await gemsight.hasSocket("/ws/logs"), "gemsight serves /ws/logs");
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  test("lines arrive coloured and can be filtered by level and text", async () => {
    const { page, errors } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/log`);
    const viewport = page.getByTestId("log-viewport");
    // The history replay holds the start-up lines, the banner among them.
    await viewport.getByText("Gemsight已启动").waitFor();
    await makeLogLines(page, 3);
    await viewport.getByText("WebSocket 日志连接已断开。").first().waitFor();
    assert.ok((await viewport.locator(".row[data-level='DEBUG']").count()) > 0);
    assert.ok((await viewport.locator("span.ansi-fg-2").count()) > 0, "time stamps are green");

    await page.getByTestId("log-level").click();
    await page.locator(".n-base-select-option", { hasText: "INFO" }).click();
    await viewport.locator(".row[data-level='DEBUG']").first().waitFor({ state: "detached" });
    assert.ok((await viewport.locator(".row[data-level='INFO']").count()) > 0);

    await page.getByTestId("log-search").locator("input").fill("日志连接已断开");
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll("[data-testid='log-viewport'] .row")];
      return rows.length > 0 && rows.every((row) => row.textContent.includes("日志连接已断开"));
    });
    assert.match(await page.getByTestId("log-count").innerText(), /^\d+ \/ \d+ 行$/);
    assert.deepEqual(errors, []);
  });

  test("auto-scroll pauses while the reader scrolls up and resumes at the bottom", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/log`);
    const viewport = page.getByTestId("log-viewport");
    await viewport.locator(".row").first().waitFor(); // the history replay has arrived
    await makeLogLines(page, 40);
    const atBottom = () =>
      viewport.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight <= 20);
    await page.waitForFunction(() => {
      const el = document.querySelector("[data-testid='log-viewport']");
      return el.scrollHeight > el.clientHeight * 2 && el.scrollHeight - el.scrollTop - el.clientHeight <= 20;
    });
    assert.equal(await page.getByTestId("log-follow-state").innerText(), "跟随最新");

    await viewport.hover();
    await page.mouse.wheel(0, -600);
    await page.getByTestId("log-follow-state").filter({ hasText: "已暂停" }).waitFor();
    const firstVisible = await topLine(viewport);
    const before = await lineTotal(page);
    await makeLogLines(page, 10);
    // Every new line is in before the reader scrolls down: a line arriving during that scroll would
    // leave the bottom the reader reached short of the new one, and the view rightly paused.
    await linesSettled(page, Math.min(before + 10, 5000)); // the page keeps the last 5,000 lines
    assert.equal(await atBottom(), false, "the view stays where the reader is");
    assert.equal(await topLine(viewport), firstVisible);

    await page.mouse.wheel(0, 100000);
    await page.getByTestId("log-follow-state").filter({ hasText: "跟随最新" }).waitFor();
    await makeLogLines(page, 5);
    await page.waitForFunction(() => {
      const el = document.querySelector("[data-testid='log-viewport']");
      return el.scrollHeight - el.scrollTop - el.clientHeight <= 20;
    });
  });

  test("the logs-folder button answers with success or the server's refusal", async () => {
    assert.ok(await gemsight.has("POST", "/api/open_logs_folder"), "gemsight serves /api/open_logs_folder");
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/log`);
    await page.getByTestId("open-logs").click();
    await page.locator(".n-message, [data-testid='refusal']").first().waitFor();
    const text = await page.locator(".n-message, [data-testid='refusal']").first().innerText();
    assert.match(text, /已打开日志文件夹|Gemsight 内部出错/);
  });
});

// The text of the line at the top of the view.
async function lineTotal(page) {
  const text = await page.getByTestId("log-count").innerText();
  return Number(/\/ (\d+) 行$/.exec(text)?.[1] ?? NaN);
}

// Waits until at least `least` lines have arrived and no more came within a batch window.
async function linesSettled(page, least) {
  let last = await lineTotal(page);
  for (;;) {
    await page.waitForTimeout(300);
    const now = await lineTotal(page);
    if (now === last && now >= least) return;
    last = now;
  }
}

function topLine(viewport) {
  return viewport.evaluate((el) => {
    const rows = [...el.querySelectorAll(".row")];
    const top = el.getBoundingClientRect().top;
    return rows.find((row) => row.getBoundingClientRect().bottom > top + 1)?.textContent ?? null;
  });
}
