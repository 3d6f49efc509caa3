// The list left at its bottom by a whole scan, on the simulated game's real window at two sizes: the
// dashboard warns before a scan and its "scroll to top" button brings the list back, which the
// game's own state file confirms; the warning then goes. Both languages.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, simWindowMissing, startSimWindow } from "./harness.mjs";

const skip = missingPrerequisite() ?? simWindowMissing();

// The game's scroll position as its state file says, once the file exists.
async function gameScrollRows(stateFile) {
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      return JSON.parse(fs.readFileSync(stateFile, "utf8")).grid.scroll_rows;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`no state file at ${stateFile}`);
}

const CASES = [
  { resolution: "1600x900", locale: "zh-CN", warning: /基质列表不在顶部/, button: "滚动到顶部", done: /列表已回到顶部（拖动 \d+ 次）/ },
  { resolution: "1280x720", locale: "en", warning: /essence list is not at its top/, button: "Scroll to top", done: /back at its top \(\d+ drags?\)/ },
];

describe("a list left at its bottom", { skip: skip ?? false }, () => {
  let browser;
  let dir;
  before(async () => {
    browser = await launchBrowser();
    dir = fs.mkdtempSync(path.join(os.tmpdir(), "gemsight-list-top-"));
  });
  after(async () => {
    await browser?.close();
    if (dir) fs.rmSync(dir, { recursive: true, force: true });
  });

  for (const c of CASES) {
    test(`${c.resolution}, ${c.locale}: warned before a scan and scrolled back to the top`, async () => {
      const stateFile = path.join(dir, `state-${c.resolution}.json`);
      // 120 essences: more than two pages at either size; a number of rows past the end leaves the
      // list at its bottom, where a whole scan leaves it.
      const sim = await startSimWindow({ resolution: c.resolution, seed: 7, count: 120, args: ["--scroll-rows", "999", "--state-file", stateFile] });
      const gemsight = await Gemsight.start({ display: true });
      try {
        assert.ok((await gameScrollRows(stateFile)) > 0, "the game starts scrolled down");
        const { page, errors, foreign } = await openPage(browser, { locale: c.locale });
        await page.goto(`${gemsight.url()}/#/dashboard`);

        const warning = page.getByTestId("list-not-at-top");
        await warning.filter({ hasText: c.warning }).waitFor({ timeout: 20000 });
        const row = page.locator('[data-testid="preflight-check"][data-check="list_position"]');
        assert.equal(await row.getAttribute("data-status"), "warn");

        await warning.getByTestId("scroll-to-top").filter({ hasText: c.button }).click();
        await page.getByTestId("scroll-result").filter({ hasText: c.done }).waitFor({ timeout: 30000 });
        assert.equal(await gameScrollRows(stateFile), 0, "the game shows its first row");
        // The preflight looks again: the warning goes and the row is ok.
        await warning.waitFor({ state: "detached", timeout: 10000 });
        await row.and(page.locator('[data-status="ok"]')).waitFor({ timeout: 10000 });

        // Asked again at the top, nothing is dragged.
        const again = await gemsight.call("POST", "/api/scroll_to_top");
        assert.equal(again.status, 200, JSON.stringify(again.body));
        assert.equal(again.body.outcome, "already_at_top");
        assert.equal(again.body.drags, 0);
        assert.deepEqual(foreign, []);
        assert.deepEqual(errors, []);
      } finally {
        await gemsight.stop();
        await sim.stop();
      }
    });
  }
});
