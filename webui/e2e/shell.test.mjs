// The page frame against the real gemsight: it loads at 127.0.0.1 and at localhost with no request
// to any other host, the language switch works and is remembered, every page renders.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

describe("page frame", { skip: skip ?? false }, () => {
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

  for (const host of ["127.0.0.1", "localhost"]) {
    test(`every page loads at ${host} and asks no other host`, async () => {
      const { page, foreign, errors } = await openPage(browser);
      const version = (await gemsight.call("GET", "/api/version")).body;
      await page.goto(`${gemsight.url(host)}/`);
      await page.getByText(`已连接 Gemsight ${version ?? ""}`.trim()).waitFor();
      for (const [name, ready] of [
        ["log", "log-viewport"],
        ["settings", null],
        ["screenshots", "preview"],
        ["dashboard", "progress"],
      ]) {
        await page.goto(`${gemsight.url(host)}/#/${name}`);
        if (ready) await page.getByTestId(ready).waitFor();
        // The log stream's WebSocket is accepted from this host's page too.
        if (name === "log" && (await gemsight.hasSocket("/ws/logs"))) {
          await page.getByTestId("log-viewport").locator(".row").first().waitFor();
        }
      }
      assert.deepEqual(foreign, []);
      assert.deepEqual(errors, []);
    });
  }

  test("the language switch changes the texts and is remembered after a reload", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/`);
    const nav = page.getByTestId("nav");
    await nav.getByText("仪表盘").waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.lang), "zh-CN");

    await page.getByTestId("language").click();
    await page.locator(".n-base-select-option", { hasText: "English" }).click();
    await nav.getByText("Dashboard").waitFor();
    assert.equal(await page.getByTestId("task-status").innerText(), "Idle");
    assert.equal(await page.evaluate(() => document.documentElement.lang), "en");

    await page.reload();
    await nav.getByText("Settings").waitFor();
    await page.goto(`${gemsight.url()}/#/log`);
    await page.getByText("Open logs folder").waitFor();

    await page.getByTestId("language").click();
    await page.locator(".n-base-select-option", { hasText: "中文" }).click();
    await page.getByText("打开日志文件夹").waitFor();
    await page.reload();
    await nav.getByText("日志").waitFor();
  });

  test("the Chinese texts render with a CJK font (no missing glyphs)", async () => {
    const { page } = await openPage(browser);
    await page.goto(`${gemsight.url()}/`);
    await page.getByTestId("nav").getByText("仪表盘").waitFor();
    // Ask the renderer which installed fonts drew the text of the progress line.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("DOM.enable");
    await cdp.send("CSS.enable");
    const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector: "[data-testid='progress']" });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    const text = await page.getByTestId("progress").innerText();
    const cjkGlyphs = [...text].filter((c) => /\p{Script=Han}/u.test(c)).length;
    const cjkFonts = fonts.filter((f) => /WenQuanYi|Noto Sans CJK|Droid Sans Fallback/i.test(f.familyName));
    assert.ok(cjkGlyphs > 0);
    assert.equal(cjkFonts.reduce((sum, f) => sum + f.glyphCount, 0) >= cjkGlyphs, true, JSON.stringify(fonts));
  });
});
