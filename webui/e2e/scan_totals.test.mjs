// A running scan's totals on the dashboard, against the real gemsight with the event stream played
// by the test: page X of Y and essences so far of N from the estimate the essence events carry,
// marked "about" while estimated and plain once exact, the time left once the pace is measured, in
// both languages; nothing of it for a scan whose events carry no estimate.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { Gemsight, dashboardWithEvents, launchBrowser, missingPrerequisite } from "./harness.mjs";

const skip = missingPrerequisite();

const essence = (page, column, estimate) => ({
  type: "essence",
  page,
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
  ...(estimate ? { estimate } : {}),
});

const CASES = [
  {
    locale: "zh-CN",
    measuring: /^第 1 \/ 约 5 页 · 已判定 1 \/ 约 230 个基质 · 正在估算剩余时间…$/,
    about: /^第 1 \/ 约 5 页 · 已判定 3 \/ 约 230 个基质 · 预计还需约 \d\d:\d\d$/,
    exact: /^第 5 \/ 5 页 · 已判定 4 \/ 226 个基质 · 预计还需约 \d\d:\d\d$/,
  },
  {
    locale: "en",
    measuring: /^Page 1 of about 5 · 1 of about 230 essences judged · estimating the time left…$/,
    about: /^Page 1 of about 5 · 3 of about 230 essences judged · about \d\d:\d\d left$/,
    exact: /^Page 5 of 5 · 4 of 226 essences judged · about \d\d:\d\d left$/,
  },
];

describe("a running scan's totals", { skip: skip ?? false }, () => {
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

  for (const c of CASES) {
    test(`${c.locale}: page of pages, essences of essences and the time left`, async () => {
      const { page, send, errors } = await dashboardWithEvents(browser, gemsight, { locale: c.locale });
      const totals = page.getByTestId("scan-totals");
      const about = { pages: 5, essences: 230, about: true };
      send({ type: "task_started", task_type: "essence" }, essence(1, 1, about));
      await totals.filter({ hasText: c.measuring }).waitFor();
      assert.equal(await totals.getAttribute("data-about"), "true");
      send(essence(1, 2, about), essence(1, 3, about));
      await totals.filter({ hasText: c.about }).waitFor();
      // The last page in view: counted, no longer "about".
      send(essence(5, 1, { pages: 5, essences: 226, about: false }));
      await totals.filter({ hasText: c.exact }).waitFor();
      assert.equal(await totals.getAttribute("data-about"), "false");
      send({ type: "task_finished", task_type: "essence", reason: "completed", total: 4, counts: {} });
      await totals.waitFor({ state: "detached" });
      assert.deepEqual(errors, []);
    });
  }

  test("a scan whose events carry no estimate shows no totals, and its progress as before", async () => {
    const { page, send, errors } = await dashboardWithEvents(browser, gemsight, { locale: "en" });
    send({ type: "task_started", task_type: "essence" }, essence(1, 1), essence(1, 2), essence(1, 3));
    await page.getByTestId("progress").filter({ hasText: /3 essences judged/ }).waitFor();
    assert.equal(await page.getByTestId("scan-totals").count(), 0);
    assert.deepEqual(errors, []);
  });
});
