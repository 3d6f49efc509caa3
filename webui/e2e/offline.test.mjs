// The page when Gemsight goes away and comes back on the same port: one page-wide banner, the header
// and the window status say so in the page's language, the reports page explains instead of showing
// the browser's words, and everything recovers by itself, alerts included.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

describe("Gemsight stopped and started again", { skip: skip ?? false }, () => {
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

  test("one offline banner, plain words everywhere, and recovery without a reload", async () => {
    const { page, errors } = await openPage(browser);
    // Each page's code loads on its first visit; this one is visited while the server is there.
    await page.goto(`${gemsight.url()}/#/reports`);
    await page.getByTestId("reports-refresh").waitFor();
    await page.getByTestId("nav").getByText("仪表盘").click();
    const tag = page.getByTestId("server-tag");
    await tag.filter({ hasText: "已连接 Gemsight" }).waitFor();
    // A refusal that will have to go by itself once the server is back.
    await page.getByTestId("window-status").filter({ hasText: "未找到" }).waitFor();
    const port = gemsight.port;

    await gemsight.stop();
    const banner = page.getByTestId("offline-banner");
    await banner.waitFor({ timeout: 10000 });
    assert.equal(await banner.count(), 1);
    await tag.filter({ hasText: "无法连接 Gemsight" }).waitFor();
    await page.getByTestId("start-essence").click();
    // The last preflight found no window, so the page asks first; the start it then sends cannot connect.
    await page.getByTestId("start-anyway-confirm").click();
    const refusal = page.getByTestId("refusal");
    await refusal.filter({ hasText: "无法连接到 Gemsight" }).waitFor();
    assert.doesNotMatch(await refusal.innerText(), /Failed to fetch/);
    await page.getByTestId("window-status").filter({ hasText: "无法连接 Gemsight" }).waitFor({ timeout: 8000 });

    await page.getByTestId("nav").getByText("扫描报告").click();
    const reportsError = page.getByTestId("reports-error");
    await reportsError.filter({ hasText: "无法连接到 Gemsight" }).waitFor();
    assert.doesNotMatch(await page.locator("body").innerText(), /Failed to fetch/);

    gemsight = await Gemsight.start({ env: { GEMSIGHT_API_PORT: String(port) } });
    await banner.waitFor({ state: "detached", timeout: 15000 });
    await tag.filter({ hasText: "已连接 Gemsight" }).waitFor();
    await reportsError.waitFor({ state: "detached", timeout: 5000 });
    await page.getByTestId("nav").getByText("仪表盘").click();
    await refusal.waitFor({ state: "detached", timeout: 5000 });
    await page.getByTestId("window-status").filter({ hasText: "未找到" }).waitFor({ timeout: 8000 });
    assert.deepEqual(errors, []);
  });
});
