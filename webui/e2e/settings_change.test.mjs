// The card before the first real scan with new settings, against the real gemsight with the saved
// settings and the event stream played by the test: absent until a scan or preview has run, shown
// once the saved settings differ from that run's (with the rules and the last preview made with the
// same settings), "preview first" one click away, gone once a preview with them starts or the player
// waves it through, and remembered across reloads. Both languages.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, playEventStream } from "./harness.mjs";

const skip = missingPrerequisite();

const setting = (overrides = {}) => ({
  version: 3,
  trash_weapon_ids: [],
  treasure_essence_stats: [],
  treasure_action: "lock",
  trash_action: "unlock",
  non_five_star_behavior: "process",
  high_level_treasure_enabled: false,
  high_level_treasure_attribute_threshold: 3,
  high_level_treasure_secondary_threshold: 3,
  high_level_treasure_skill_threshold: 3,
  auto_page_flip: true,
  ...overrides,
});

const essence = (column, overrides = {}) => ({
  type: "essence",
  page: 1,
  row: 1,
  column,
  stats: [null, null, null],
  levels: [null, null, null],
  rarity: "5",
  locked: false,
  deprecated: false,
  quality: "trash",
  matched_weapons: [],
  actions: [],
  ...overrides,
});

function readyPreflight() {
  const ok = (id, details = {}) => ({
    id,
    status: "ok",
    reason: "ok",
    skipped: false,
    message: { "zh-CN": "正常。", en: "Fine." },
    fix: null,
    details,
  });
  return {
    screen: "essence",
    status: "ok",
    checked_at: new Date().toISOString(),
    elapsed_ms: 1,
    checks: [ok("window", { found: true, minimised: false, foreground: true }), ok("screen"), ok("list_position")],
  };
}

// Resolves once the page has read the saved settings again (a start makes it read them).
const configRead = (page) => page.waitForResponse((response) => response.url().endsWith("/api/config"));

const WORDS = {
  "zh-CN": {
    rules: "宝藏基质：锁定；养成材料：标记弃用；非五星基质：跳过，不判定也不点击。",
    noPreview: /还没有用这些设置预览过/,
    previewFirst: "先预览",
    dismiss: "不用了，直接扫描",
    lastPreview: /用这些设置上次预览的结果：将锁定 0 · 将解锁 0 · 将标记弃用 2 · 将取消弃用 0 · 跳过 0/,
  },
  en: {
    rules: "Treasure: Lock; material: Deprecate; essences below five stars: Skip them: no verdict, no clicks.",
    noPreview: /No preview with these settings yet/,
    previewFirst: "Preview first",
    dismiss: "No thanks, scan directly",
    lastPreview: /The last preview with these settings: Would lock 0 · would unlock 0 · would deprecate 2 · would undeprecate 0 · skipped 0/,
  },
};

describe("a card before the first real scan with new settings", { skip: skip ?? false }, () => {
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
    test(`${locale}: shown after the settings changed, with preview first one click away`, async () => {
      const words = WORDS[locale];
      const { page, errors } = await openPage(browser, { locale });
      let saved = setting();
      await page.route("**/api/config", (route) => route.fulfill({ json: saved }));
      // A game ready to scan, so a start goes out without a question.
      await page.route("**/api/preflight?*", (route) => route.fulfill({ json: readyPreflight() }));
      const previews = [];
      await page.route("**/api/toggle_scanning", (route) => {
        previews.push(JSON.parse(route.request().postData()));
        return route.fulfill({ json: null });
      });
      let { connected, send } = await playEventStream(page);
      await page.goto(`${gemsight.url()}/#/dashboard`);
      await connected;
      const card = page.getByTestId("settings-change");
      await page.getByTestId("start-essence").waitFor();

      // Nothing ran yet: no card, even with settings changed.
      saved = setting({ trash_action: "deprecate" });
      await page.reload();
      await page.getByTestId("start-essence").waitFor();
      assert.equal(await card.count(), 0);

      // A real scan with the first settings; then the saved settings change.
      saved = setting();
      let read = configRead(page);
      send({ type: "task_started", task_type: "essence" }, essence(1));
      await read;
      send({ type: "task_finished", task_type: "essence", reason: "completed", total: 1, counts: {} });
      await page.getByTestId("start-essence").waitFor();
      assert.equal(await card.count(), 0, "the same settings as the last run: no card");
      saved = setting({ trash_action: "deprecate", non_five_star_behavior: "skip" });
      ({ connected, send } = await playEventStream(page));
      await page.reload();
      await connected;
      await card.waitFor();
      assert.equal(await page.getByTestId("settings-change-rules").innerText(), words.rules);
      assert.match(await page.getByTestId("settings-change-preview").innerText(), words.noPreview);

      // Preview first: one click sends the preview.
      const sent = page.waitForRequest((request) => request.url().endsWith("/api/toggle_scanning"));
      await card.getByTestId("settings-change-preview-first").filter({ hasText: words.previewFirst }).click();
      await sent;
      assert.deepEqual(previews, [{ task_type: "essence", dry_run: true }]);

      // The preview runs with these settings: the card goes, and what it would click is kept.
      read = configRead(page);
      send(
        { type: "task_started", task_type: "essence", dry_run: true },
        essence(1, { actions: ["deprecate"], dry_run: true }),
        essence(2, { actions: ["deprecate"], dry_run: true }),
      );
      await read;
      await card.waitFor({ state: "detached" });
      send({ type: "task_finished", task_type: "essence", reason: "completed", total: 2, counts: {} });
      await page.getByTestId("start-essence").waitFor();

      // A real scan with other settings, then back to the previewed ones: the card offers that preview.
      saved = setting();
      read = configRead(page);
      send({ type: "task_started", task_type: "essence" });
      await read;
      send({ type: "task_finished", task_type: "essence", reason: "stopped", total: 0, counts: {} });
      await page.getByTestId("start-essence").waitFor();
      saved = setting({ trash_action: "deprecate", non_five_star_behavior: "skip" });
      ({ connected, send } = await playEventStream(page));
      await page.reload();
      await connected;
      await card.waitFor();
      assert.match(await page.getByTestId("settings-change-preview").innerText(), words.lastPreview);

      // Waved through: gone, and still gone after a reload.
      await card.getByTestId("settings-change-dismiss").filter({ hasText: words.dismiss }).click();
      await card.waitFor({ state: "detached" });
      await page.reload();
      await page.getByTestId("start-essence").waitFor();
      await page.waitForTimeout(500);
      assert.equal(await card.count(), 0);
      assert.deepEqual(errors, []);
    });
  }
});
