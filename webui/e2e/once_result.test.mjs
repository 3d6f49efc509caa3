// The one-shot recognition's result on the dashboard: with the event stream played by the test, the
// card shows the essence's stats, rarity, state, verdict and what a scan would click, in both
// languages; against the simulated game, the button recognises the selected essence and the card
// and the finished line show it (no more "0 essences").
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  Gemsight,
  dashboardWithEvents,
  launchBrowser,
  missingPrerequisite,
  openPage,
  simWindowMissing,
  startSimWindow,
} from "./harness.mjs";

const skip = missingPrerequisite();

const onceEssence = (overrides = {}) => ({
  type: "essence",
  page: 0,
  row: 0,
  column: 0,
  stats: [null, null, null],
  levels: [null, null, null],
  rarity: "5",
  locked: false,
  deprecated: false,
  quality: "treasure",
  matched_weapons: [],
  actions: ["lock"],
  clicks: [{ button: "lock", clicked: false, attempts: 0 }],
  dry_run: true,
  reason: "verdict text",
  ...overrides,
});

describe("one-shot recognition card, events played", { skip: skip ?? false }, () => {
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

  const cases = [
    { locale: "zh-CN", event: {}, would: /^扫描时：将锁定$/, state: /未锁定 · 未弃用/, verdict: "宝藏", rarity: /5/ },
    { locale: "en", event: { locked: true, quality: "trash", rarity: "4" }, would: /^In a scan: Would unlock$/, state: /Locked · Not deprecated/i, verdict: null, rarity: /4/ },
    { locale: "en", event: { actions: [], clicks: [] }, would: /^In a scan: would click nothing$/, state: /Unlocked/i, verdict: null, rarity: /5/ },
  ];
  for (const c of cases) {
    test(`${c.locale}: ${JSON.stringify(c.event)}`, async () => {
      const { page, send, errors, context } = await dashboardWithEvents(browser, gemsight, { locale: c.locale });
      send(
        { type: "task_started", task_type: "recognize_once" },
        onceEssence(c.event),
        { type: "task_finished", task_type: "recognize_once", reason: "completed", total: 0 },
      );
      const card = page.getByTestId("once-result");
      await card.waitFor();
      assert.match(await card.getByTestId("once-would").innerText(), c.would);
      assert.match(await card.getByTestId("once-state").innerText(), c.state);
      assert.match(await card.getByTestId("once-rarity").innerText(), c.rarity);
      if (c.verdict) assert.equal(await card.getByTestId("once-verdict").innerText(), c.verdict);
      assert.match(await page.getByTestId("progress").innerText(), c.locale === "en" ? /\b1 essence/ : /共 1 个基质/);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("an unreadable essence says why there is no verdict and names no click", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight, { locale: "zh-CN" });
    send(
      { type: "task_started", task_type: "recognize_once" },
      onceEssence({ quality: "skip", skip_reason: "unreadable", reason: "第 2 行属性无法识别", actions: [], clicks: [] }),
    );
    await page.getByTestId("once-no-verdict").filter({ hasText: "未作判定：第 2 行属性无法识别" }).waitFor();
    assert.equal(await page.getByTestId("once-would").count(), 0);
    assert.deepEqual(errors, []);
  });
});

const displayReason = simWindowMissing();

describe("one-shot recognition of the simulated game", { skip: skip ?? displayReason ?? false }, () => {
  let sim;
  let gemsight;
  let browser;
  before(async () => {
    sim = await startSimWindow({ resolution: "1920x1080", seed: 11, count: 40 });
    gemsight = await Gemsight.start({ display: true });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
    await sim?.stop();
  });

  test("the button's result is a card, and the finished line counts it", async () => {
    const { page, errors } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/dashboard`);
    await page.getByTestId("window-status").filter({ hasText: /已找到/ }).waitFor({ timeout: 15000 });
    await page.getByTestId("recognize-once").click();
    const card = page.getByTestId("once-result");
    await card.waitFor({ timeout: 15000 });
    const stats = await card.getByTestId("once-stats").innerText();
    assert.equal(stats.split(" · ").length, 3, stats);
    assert.doesNotMatch(stats, /^（空） · （空） · （空）$/, "an essence has at least one stat");
    assert.match(await card.getByTestId("once-verdict").innerText(), /宝藏|养成材料|跳过/);
    assert.match(await card.innerText(), /扫描时：(将|不会点击任何按钮)/);
    await page.getByTestId("progress").filter({ hasText: /共 1 个基质/ }).waitFor({ timeout: 15000 });
    assert.deepEqual(errors, []);
  });
});
