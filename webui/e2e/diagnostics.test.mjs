// The dashboard's diagnostic bundle button against the real gemsight (no game window): it says what a
// bundle holds before writing one, writes nothing until confirmed, then names the bundle it wrote into
// the root's diagnostics/ folder and asks for that folder to be shown.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

function bundlesIn(root) {
  const dir = path.join(root, "diagnostics");
  return fs.existsSync(dir) ? fs.readdirSync(dir).filter((name) => /^gemsight_diag_\d{8}_\d{6}(_\d+)?\.zip$/.test(name)) : [];
}

describe("diagnostic bundle button", { skip: skip ?? false }, () => {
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
    test(`${locale}: the bundle is described first, written once confirmed, and its folder shown`, async () => {
      const { page, errors } = await openPage(browser, { locale });
      const zh = locale === "zh-CN";
      const asked = [];
      page.on("request", (request) => {
        const { pathname } = new URL(request.url());
        if (pathname === "/api/diagnostics" || pathname === "/api/open_diagnostics_folder") asked.push(pathname);
      });
      // No file manager in the test: the folder request is answered here.
      await page.route("**/api/open_diagnostics_folder", (route) => route.fulfill({ json: null }));
      await page.goto(`${gemsight.url()}/#/dashboard`);
      const before = bundlesIn(gemsight.root);

      // Cancelled: nothing is asked for.
      await page.getByTestId("diagnostics-button").click();
      const confirm = page.getByTestId("diagnostics-confirm");
      await confirm.waitFor();
      const description = await confirm.innerText();
      assert.match(description, zh ? /游戏窗口的截图/ : /screenshots of the game window/);
      assert.match(description, zh ? /不含桌面上的其他内容/ : /nothing else of the desktop/);
      assert.match(description, zh ? /设置/ : /settings/);
      await page.getByRole("button", { name: zh ? "取消" : "Cancel" }).click();
      await confirm.waitFor({ state: "hidden" });
      assert.deepEqual(asked, []);

      // Confirmed: one bundle in the root's diagnostics folder, named on the page, then the folder.
      await page.getByTestId("diagnostics-button").click();
      const folderShown = page.waitForResponse((response) => response.url().endsWith("/api/open_diagnostics_folder"));
      await page.getByRole("button", { name: zh ? "生成" : "Make bundle", exact: true }).click();
      const saved = page.getByTestId("diagnostics-saved");
      await saved.waitFor();
      const written = bundlesIn(gemsight.root).filter((name) => !before.includes(name));
      assert.equal(written.length, 1);
      assert.match(await saved.innerText(), new RegExp(written[0].replace(/\./g, "\\.")));
      const bytes = fs.readFileSync(path.join(gemsight.root, "diagnostics", written[0]));
      assert.equal(bytes.subarray(0, 2).toString("latin1"), "PK");
      await folderShown;
      assert.deepEqual(asked, ["/api/diagnostics", "/api/open_diagnostics_folder"]);
      assert.deepEqual(errors, []);
    });
  }
});
