// The reports list a page at a time and the deletion of a report, against the real gemsight with
// reports written into its folder: the pager in both languages, a delete only after its confirmation
// (both files gone, the list and the pager following), a page emptied by deletes giving way to the
// one before, and a report already deleted by hand said to be gone.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage } from "./harness.mjs";

const skip = missingPrerequisite();
const COUNT = 23;
const nameOf = (i) => `scan_20261216_1000${String(i).padStart(2, "0")}`;

function writeReports(root) {
  const dir = path.join(root, "reports");
  fs.mkdirSync(dir, { recursive: true });
  for (let i = 0; i < COUNT; i++) {
    const report = {
      name: nameOf(i),
      task_type: "essence",
      dry_run: false,
      source_report: null,
      started_at: `2026-12-16 10:00:${String(i).padStart(2, "0")}`,
      finished_at: `2026-12-16 10:01:${String(i).padStart(2, "0")}`,
      end_reason: "completed",
      total: 0,
      counts: {},
      records: [],
    };
    fs.writeFileSync(path.join(dir, `${report.name}.json`), JSON.stringify(report));
    fs.writeFileSync(path.join(dir, `${report.name}.csv`), "\uFEFF页,行,列\r\n");
  }
}

describe("scan reports: pages and deleting", { skip: skip ?? false }, () => {
  let gemsight;
  let browser;
  const reportsDir = () => path.join(gemsight.root, "reports");

  before(async () => {
    gemsight = await Gemsight.start();
    writeReports(gemsight.root);
    browser = await launchBrowser();
    assert.ok(await gemsight.has("DELETE", `/api/reports/${nameOf(0)}x`), "gemsight serves DELETE /api/reports/{name}");
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
  });

  test("the list comes a page at a time, in both languages", async () => {
    for (const [locale, first, second] of [
      ["zh-CN", "第 1 / 2 页 · 共 23 份报告", "第 2 / 2 页 · 共 23 份报告"],
      ["en", "Page 1 of 2 · 23 reports", "Page 2 of 2 · 23 reports"],
    ]) {
      const { page, errors, context } = await openPage(browser, { locale });
      await page.goto(`${gemsight.url()}/#/reports`);
      const list = page.getByTestId("reports-list");
      await page.getByTestId("reports-page").filter({ hasText: first }).waitFor();
      assert.equal(await list.locator("[data-name]").count(), 20);
      assert.equal(await list.locator("[data-name]").first().getAttribute("data-name"), nameOf(COUNT - 1), "newest first");
      assert.equal(await page.getByTestId("reports-prev").isDisabled(), true);
      await page.getByTestId("reports-next").click();
      await page.getByTestId("reports-page").filter({ hasText: second }).waitFor();
      // The page's label may change before its list does: the oldest report shows once it has.
      await list.locator(`[data-name="${nameOf(0)}"]`).waitFor();
      assert.deepEqual(await list.locator("[data-name]").evaluateAll((items) => items.map((item) => item.dataset.name)), [
        nameOf(2),
        nameOf(1),
        nameOf(0),
      ]);
      assert.equal(await page.getByTestId("reports-next").isDisabled(), true);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("a report is deleted only once confirmed; an emptied page gives way to the one before", async () => {
    const { page, errors } = await openPage(browser);
    await page.goto(`${gemsight.url()}/#/reports`);
    await page.getByTestId("reports-next").click();
    const list = page.getByTestId("reports-list");
    const deletes = [];
    page.on("request", (request) => {
      if (request.method() === "DELETE") deletes.push(new URL(request.url()).pathname);
    });

    // Asked, then cancelled: nothing is sent and both files stay.
    await list.getByText(nameOf(0)).click();
    await page.getByTestId("report-delete").click();
    await page.getByTestId("delete-confirm").filter({ hasText: `删除报告 ${nameOf(0)}` }).waitFor();
    await page.locator(".n-popconfirm__action button").first().click();
    await page.getByTestId("delete-confirm").waitFor({ state: "hidden" });
    assert.deepEqual(deletes, []);
    assert.ok(fs.existsSync(path.join(reportsDir(), `${nameOf(0)}.json`)));

    for (const i of [0, 1, 2]) {
      await list.getByText(nameOf(i)).click();
      await page.getByTestId("report-detail").getByText(nameOf(i)).first().waitFor();
      await page.getByTestId("report-delete").click();
      await page.getByTestId("delete-confirm").waitFor();
      await page.locator(".n-popconfirm__action button").last().click();
      await page
        .getByTestId("report-deleted")
        .filter({ hasText: `已删除报告 ${nameOf(i)}（${nameOf(i)}.json，${nameOf(i)}.csv）。` })
        .waitFor();
      assert.equal(fs.existsSync(path.join(reportsDir(), `${nameOf(i)}.json`)), false);
      assert.equal(fs.existsSync(path.join(reportsDir(), `${nameOf(i)}.csv`)), false);
      assert.equal(await page.getByTestId("report-detail").count(), 0);
    }
    assert.deepEqual(deletes, [0, 1, 2].map((i) => `/api/reports/${nameOf(i)}`));
    // Page 2 is empty now: the list shows page 1, the only one left, and needs no pager.
    await list.locator(`[data-name='${nameOf(COUNT - 1)}']`).waitFor();
    assert.equal(await list.locator("[data-name]").count(), 20);
    assert.equal(await page.getByTestId("reports-pager").count(), 0);
    assert.deepEqual(errors, []);
  });

  test("a report deleted by hand meanwhile is said to be gone", async () => {
    const { page, errors } = await openPage(browser, { locale: "en" });
    await page.goto(`${gemsight.url()}/#/reports`);
    const name = nameOf(COUNT - 1);
    await page.getByTestId("reports-list").getByText(name).click();
    await page.getByTestId("report-detail").getByText(name).first().waitFor();
    fs.rmSync(path.join(reportsDir(), `${name}.json`));
    await page.getByTestId("report-delete").click();
    await page.locator(".n-popconfirm__action button").last().click();
    await page.getByTestId("report-deleted").filter({ hasText: `Report ${name} was already gone.` }).waitFor();
    await page.getByTestId("reports-list").locator(`[data-name='${name}']`).waitFor({ state: "detached" });
    assert.deepEqual(errors, []);
  });
});
