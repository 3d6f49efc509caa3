// Captures every page at 1600x900 for docs/screenshots/, with the simulated game on the X display
// and the real gemsight behind the pages: the dashboard during a scan and after a preview, the log,
// the reports, the settings and the screenshot preview, in Chinese, plus the dashboard in English.
//
//   DISPLAY=:N node scripts/capture-screenshots.mjs [output_dir]
// (DISPLAY must name an X server with a window manager, e.g. Xvfb + openbox.)
import fs from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, SOURCE_DIR, startSimWindow } from "../e2e/harness.mjs";

const outDir = path.resolve(process.argv[2] ?? path.join(SOURCE_DIR, "docs", "screenshots"));

async function main() {
  const reason = missingPrerequisite() ?? (process.env.DISPLAY ? null : "DISPLAY is not set");
  if (reason) throw new Error(reason);
  fs.mkdirSync(outDir, { recursive: true });
  const sim = await startSimWindow({ resolution: "1920x1080", seed: 7, count: 60 });
  const gemsight = await Gemsight.start({ display: true });
  const browser = await launchBrowser();
  try {
    // Settings worth showing: two rules of one's own, two blocked weapons, high levels on.
    const stats = (await gemsight.call("GET", "/api/static/essences")).body.items;
    const weapons = (await gemsight.call("GET", "/api/static/weapons")).body.weapons;
    const ofType = (type) => stats.filter((s) => s.type === type);
    const config = (await gemsight.call("GET", "/api/config")).body;
    await gemsight.call("POST", "/api/config", {
      ...config,
      treasure_essence_stats: [
        { attribute: ofType("ATTRIBUTE")[0].id, secondary: ofType("SECONDARY")[0].id, skill: ofType("SKILL")[0].id },
        { attribute: ofType("ATTRIBUTE")[1].id, secondary: null, skill: ofType("SKILL")[2].id },
      ],
      trash_weapon_ids: weapons.filter((w) => w.rarity <= 4).slice(0, 2).map((w) => w.id),
      high_level_treasure_enabled: true,
    });

    const { page } = await openPage(browser);
    const shot = (name) => page.screenshot({ path: path.join(outDir, name) });
    await page.goto(`${gemsight.url()}/`);
    await page.getByTestId("window-status").filter({ hasText: /已找到/ }).waitFor({ timeout: 15000 });
    await page.getByTestId("start-essence").click();
    await page.getByTestId("progress").filter({ hasText: /已判定 1[2-9] 个基质/ }).waitFor({ timeout: 120000 });
    await sleep(300);
    await shot("dashboard.png");

    await page.goto(`${gemsight.url()}/#/log`);
    await page.getByTestId("log-viewport").getByText(/正在扫描第/).first().waitFor();
    await sleep(500);
    await shot("log.png");

    await page.goto(`${gemsight.url()}/`);
    await page.getByTestId("stop-task").filter({ hasText: "停止基质扫描" }).click();
    await page.getByTestId("task-status").filter({ hasText: "空闲" }).waitFor({ timeout: 30000 });

    // A preview, stopped part-way: its words, its would-be clicks and how it ended.
    await page.getByTestId("preview-essence").click();
    await page.getByTestId("progress").filter({ hasText: /已判定 1[0-9] 个基质/ }).waitFor({ timeout: 120000 });
    await page.getByTestId("stop-task").filter({ hasText: "停止预览" }).click();
    await page.getByTestId("end-summary").waitFor({ timeout: 30000 });
    await sleep(300);
    await shot("dashboard-preview.png");

    // The reports, the preview's opened.
    await page.goto(`${gemsight.url()}/#/reports`);
    await page.getByTestId("reports-list").locator("[data-name]").first().click();
    await page.getByTestId("report-table").locator("tbody tr").first().waitFor();
    await sleep(300);
    await shot("reports.png");

    await page.goto(`${gemsight.url()}/#/settings`);
    await page.getByTestId("blocked-weapons").locator("[data-weapon]").first().waitFor();
    await page.getByTestId("auto-page-flip").click(); // shows the unsaved-changes mark
    await page.evaluate(() => {
      for (const el of document.querySelectorAll("*")) if (el.scrollTop > 0) el.scrollTop = 0;
      window.scrollTo(0, 0);
    });
    await sleep(300);
    await shot("settings.png");
    await page.getByTestId("revert").click();

    await page.goto(`${gemsight.url()}/#/screenshots`);
    await page.getByTestId("preview-image").waitFor({ timeout: 15000 });
    await page.getByTestId("shot-save").click();
    await page.getByTestId("shot-result").waitFor({ timeout: 15000 });
    // The saved picture, shown under its path once loaded.
    await page.waitForFunction(() => document.querySelector("[data-testid='shot-saved-image']")?.complete === true, null, {
      timeout: 15000,
    });
    await sleep(300);
    await shot("screenshots.png");

    await page.getByTestId("language").click();
    await page.locator(".n-base-select-option", { hasText: "English" }).click();
    await page.goto(`${gemsight.url()}/`);
    await page.getByTestId("nav").getByText("Dashboard").waitFor();
    await sleep(800);
    await shot("dashboard-en.png");
    console.log(`screenshots written to ${outDir}`);
  } finally {
    await browser.close();
    await gemsight.stop();
    await sim.stop();
  }
}

await main();
