// Settings page against the real gemsight: edits saved and read back after a reload, a bound
// violation shown beside its field (and nothing sent), a version mismatch from the server shown
// beside the version.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();

describe("settings page", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;

  before(async () => {
    gemsight = await Gemsight.start();
    browser = await launchBrowser();
    assert.ok(await gemsight.has("GET", "/api/config"), "gemsight serves /api/config");
    assert.ok(await gemsight.has("GET", "/api/static/essences"), "gemsight serves /api/static");
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  async function openSettings(host = "localhost") {
    const opened = await openPage(browser);
    await opened.page.goto(`${gemsight.url(host)}/#/settings`);
    await opened.page.getByTestId("save").waitFor();
    return opened;
  }

  // Picks `label` in the Naive UI select that `locator` points at.
  async function choose(page, locator, label) {
    await locator.click();
    await page.locator(".n-base-select-option", { hasText: label }).first().click();
  }

  test("edits are saved, marked until then, and read back after a reload", async () => {
    // At 127.0.0.1: the save is a POST from a page whose origin is not the localhost one.
    const { page, foreign, errors } = await openSettings("127.0.0.1");
    const stats = (await gemsight.call("GET", "/api/static/essences")).body.items;
    const weapons = (await gemsight.call("GET", "/api/static/weapons")).body.weapons;
    const attribute = stats.find((s) => s.type === "ATTRIBUTE");
    const skill = stats.find((s) => s.type === "SKILL");
    const blocked = weapons[0];

    await assert.doesNotReject(page.getByText("所有更改已保存").waitFor());
    await choose(page, page.getByTestId("trash-action"), "未锁定时标记弃用");
    await page.getByTestId("auto-page-flip").click();
    await page.getByTestId("high-level-enabled").click();
    const skillInput = page.getByTestId("high_level_treasure_skill_threshold").locator("input");
    await skillInput.fill("2");
    await page.getByTestId("add-rule").click();
    const rule = page.locator("[data-rule='0']");
    await choose(page, rule.locator("[data-slot='attribute']"), attribute.name);
    await choose(page, rule.locator("[data-slot='skill']"), skill.name);
    await page.locator(`[data-weapon='${blocked.id}']`).click();
    // The explanation follows the chosen action: a free essence gets deprecated, a locked one is left.
    const effects = page.getByTestId("trash-action-effects");
    assert.match(await effects.innerText(), /未锁定、未弃用\s*→ 标记弃用/);
    assert.match(await effects.innerText(), /已锁定、未弃用\s*→ 不动/);

    await page.getByTestId("unsaved").waitFor();
    await page.getByTestId("save").click();
    await page.getByText("设置已保存。").waitFor();
    await page.getByText("所有更改已保存").waitFor();

    const expected = {
      trash_action: "deprecate_if_not_locked",
      auto_page_flip: false,
      high_level_treasure_enabled: true,
      high_level_treasure_skill_threshold: 2,
      treasure_essence_stats: [{ attribute: attribute.id, secondary: null, skill: skill.id }],
      trash_weapon_ids: [blocked.id],
    };
    const stored = (await gemsight.call("GET", "/api/config")).body;
    assert.deepEqual(pick(stored, Object.keys(expected)), expected);

    await page.reload();
    await page.getByTestId("save").waitFor();
    assert.equal(await page.getByTestId("trash-action").innerText(), "未锁定时标记弃用");
    assert.equal(await skillInput.inputValue(), "2");
    assert.equal(await page.getByTestId("auto-page-flip").getAttribute("aria-checked"), "false");
    assert.equal(await page.locator(`[data-weapon='${blocked.id}']`).getAttribute("aria-pressed"), "true");
    assert.match(await rule.innerText(), new RegExp(`${attribute.name}[\\s\\S]*${skill.name}`));
    assert.deepEqual(foreign, []);
    assert.deepEqual(errors, []);
  });

  test("a threshold out of its bounds is shown beside its field and nothing is sent", async () => {
    const before = (await gemsight.call("GET", "/api/config")).body;
    const { page } = await openSettings();
    if ((await page.getByTestId("high-level-enabled").getAttribute("aria-checked")) !== "true") {
      await page.getByTestId("high-level-enabled").click();
    }
    const row = page.locator("[data-field='high_level_treasure_skill_threshold']");
    await row.locator("input").fill("4");
    await row.getByTestId("field-error").waitFor();
    assert.equal(await row.getByTestId("field-error").innerText(), "必须在 1 到 3 之间");
    let posted = false;
    page.on("request", (request) => {
      if (request.method() === "POST" && request.url().endsWith("/api/config")) posted = true;
    });
    await page.getByTestId("save").click();
    await page.getByText("请先改正标出的错误。").waitFor();
    assert.equal(posted, false);
    assert.deepEqual((await gemsight.call("GET", "/api/config")).body, before);
    // Back within bounds, the error goes.
    await row.locator("input").fill("3");
    await row.getByTestId("field-error").waitFor({ state: "detached" });
  });

  test("a rule left blank is questioned before it is saved", async () => {
    const { page, errors } = await openSettings();
    const before = (await gemsight.call("GET", "/api/config")).body;
    let posts = 0;
    page.on("request", (request) => {
      if (request.method() === "POST" && request.url().endsWith("/api/config")) posts++;
    });
    await page.getByTestId("add-rule").click();
    const index = before.treasure_essence_stats.length;
    const warning = page.locator(`[data-rule='${index}']`).getByTestId("rule-warning");
    await warning.filter({ hasText: "任何带空词条的基质都会被当成宝藏" }).waitFor();
    await page.getByTestId("save").click();
    await page.getByTestId("confirm-rules").filter({ hasText: "有 1 条宝藏规则可能不是你想要的" }).waitFor();
    assert.equal(posts, 0);
    assert.deepEqual((await gemsight.call("GET", "/api/config")).body, before);
    // Saved only once confirmed.
    await page.getByTestId("save-anyway").click();
    await page.getByText("设置已保存。").waitFor();
    assert.equal(posts, 1);
    const stored = (await gemsight.call("GET", "/api/config")).body.treasure_essence_stats;
    assert.deepEqual(stored.at(-1), { attribute: null, secondary: null, skill: null });
    assert.deepEqual(errors, []);
    // The next tests start from the settings as they were.
    assert.equal((await gemsight.call("POST", "/api/config", before)).status, 200);
  });

  test("a threshold switched off no longer blocks saving; unsaved changes are flagged on the dashboard", async () => {
    const { page, errors } = await openSettings();
    const before = (await gemsight.call("GET", "/api/config")).body;
    const toggle = page.getByTestId("high-level-enabled");
    if ((await toggle.getAttribute("aria-checked")) !== "true") await toggle.click();
    const row = page.locator("[data-field='high_level_treasure_skill_threshold']");
    await row.locator("input").fill("9");
    await row.getByTestId("field-error").waitFor();
    await toggle.click();
    await row.getByTestId("field-error").waitFor({ state: "detached" });

    await page.getByTestId("nav").getByText("仪表盘").click();
    await page.getByTestId("unsaved-settings").filter({ hasText: "扫描使用的是已保存的设置" }).waitFor();
    await page.getByTestId("nav").getByText("设置").click();

    await page.getByTestId("save").click();
    await page.getByText("设置已保存。").waitFor();
    const stored = (await gemsight.call("GET", "/api/config")).body;
    assert.equal(stored.high_level_treasure_enabled, false);
    assert.equal(stored.high_level_treasure_skill_threshold, before.high_level_treasure_skill_threshold);
    await page.getByTestId("nav").getByText("仪表盘").click();
    await page.getByTestId("unsaved-settings").waitFor({ state: "detached" });
    assert.deepEqual(errors, []);
  });

  test("the server's version mismatch is shown beside the version and changes nothing", async () => {
    const before = (await gemsight.call("GET", "/api/config")).body;
    const { page } = await openPage(browser);
    // A page holding settings from an older format, as after an upgrade with the page left open.
    await page.route("**/api/config", async (route) => {
      if (route.request().method() !== "GET") return route.continue();
      const response = await route.fetch();
      const body = await response.json();
      await route.fulfill({ response, json: { ...body, version: 2 } });
    });
    await page.goto(`${gemsight.url()}/#/settings`);
    await page.getByTestId("save").waitFor();
    await page.getByTestId("auto-page-flip").click();
    await page.getByTestId("save").click();
    const versionError = page.locator(".bar").getByTestId("field-error");
    await versionError.waitFor();
    assert.equal(await versionError.innerText(), "Config version mismatch: expected 3, got 2");
    assert.match(await page.getByTestId("refusal").innerText(), /配置版本不一致/);
    assert.deepEqual((await gemsight.call("GET", "/api/config")).body, before);
  });
});

function pick(object, keys) {
  return Object.fromEntries(keys.map((key) => [key, object[key]]));
}
