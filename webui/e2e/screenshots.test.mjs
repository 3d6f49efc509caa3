// Screenshots page against the real gemsight without a game window: the preview explains why it
// has no picture, and a title the server would refuse is caught beside its field.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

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
