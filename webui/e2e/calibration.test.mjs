// The Calibration page end to end on the simulated game drawn in another font (the Noto skin): the
// shipped templates read it only in part (a preview skips essences); the page calibrates, its grid
// names exactly the stats the generated inventory holds, each verified, its crops load; the profile
// is saved and activated from the page, and a preview scan then reads every essence as the inventory
// has it. The crop and label endpoints refuse what the calibration did not produce.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, SOURCE_DIR, launchBrowser, missingPrerequisite, openPage, simBinary, simWindowMissing, startSimWindow } from "./harness.mjs";

const skip = missingPrerequisite() ?? simWindowMissing();
const SEED = 29;
const COUNT = 30;
const SKIN = path.join(SOURCE_DIR, "sim", "skins", "noto_slate.json");

// The simulator's own inventory for the seed and count, from its truth file.
function generatedInventory() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "gemsight-calibration-truth-"));
  try {
    const truth = path.join(dir, "truth.json");
    const run = spawnSync(
      simBinary(),
      ["render", "--resolution", "1920x1080", "--seed", String(SEED), "--count", String(COUNT), "--select", "0", "-o", path.join(dir, "frame.png"), "--truth", truth],
      { encoding: "utf8" },
    );
    assert.equal(run.status, 0, run.stderr);
    return JSON.parse(fs.readFileSync(truth, "utf8")).inventory;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function waitUntil(check, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// Scrolls the list to its top, runs a preview through the API and answers its report's records.
async function previewRecords(gemsight) {
  assert.equal((await gemsight.call("POST", "/api/scroll_to_top", {})).status, 200);
  const known = new Set((await gemsight.call("GET", "/api/reports")).body.reports.map((report) => report.name));
  assert.equal((await gemsight.call("POST", "/api/start_scanning", { dry_run: true })).status, 200);
  const report = await waitUntil(
    async () => {
      if ((await gemsight.call("GET", "/api/scanning_status")).body.is_running) return null;
      return (await gemsight.call("GET", "/api/reports")).body.reports.find((entry) => !known.has(entry.name)) ?? null;
    },
    150000,
    "the preview's report",
  );
  return (await gemsight.call("GET", `/api/reports/${report.name}`)).body.records;
}

describe("calibration page on a skinned game window", { skip: skip ?? false }, () => {
  let sim;
  let gemsight;
  let browser;
  let inventory;
  before(async () => {
    inventory = generatedInventory();
    sim = await startSimWindow({ resolution: "1920x1080", seed: SEED, count: COUNT, args: ["--skin", SKIN] });
    gemsight = await Gemsight.start({ display: true });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await gemsight?.stop();
    await sim?.stop();
  });

  test("calibrate, check the grid against the inventory, activate, then a preview reads every essence", { timeout: 280000 }, async () => {
    const statNames = new Map((await gemsight.call("GET", "/api/static/essences")).body.items.map((stat) => [stat.id, stat.name]));
    const occurring = new Set(inventory.flatMap((essence) => essence.stats.filter((stat) => stat !== null)));
    const expectedNames = [...occurring].map((id) => statNames.get(id)).sort();

    // The shipped templates do not read this font: before calibration the preview skips essences.
    const skippedBefore = (await previewRecords(gemsight)).filter((record) => record.verdict === "skip");
    assert.ok(skippedBefore.length > 0, "the shipped templates must not read the Noto skin whole");

    // Nothing calibrated yet: no crop is served.
    assert.equal((await gemsight.call("GET", "/api/calibration_crop/0")).status, 404);
    assert.equal((await gemsight.call("POST", "/api/calibration_labels", { labels: [] })).status, 409);

    const { page, errors } = await openPage(browser, { locale: "zh-CN" });
    await page.goto(`${gemsight.url()}/#/calibration`);
    await page.getByTestId("calibration-page").waitFor();
    const start = page.getByTestId("start-calibration");
    assert.equal(await start.isDisabled(), true, "the player confirms the open screen first");
    await page.getByTestId("scene-confirm").click();
    assert.equal(await start.isDisabled(), false);
    await page.getByTestId("buttons-consent").click();
    await page.getByTestId("calibration-profile-name").locator("input").fill("noto-e2e");
    await start.click();

    await page.getByTestId("calibration-walked").waitFor({ timeout: 60000 });
    await page.getByTestId("calibration-finished").waitFor({ timeout: 200000 });
    await page.getByTestId("essence-restored").waitFor();

    // The grid: one group per stat the inventory holds, named right and verified, its crop loaded.
    const groups = page.getByTestId("calibration-group");
    const names = (await page.getByTestId("group-name").allInnerTexts()).sort();
    assert.deepEqual(names, expectedNames);
    assert.equal(await groups.count(), expectedNames.length);
    const verdicts = await page.getByTestId("group-verified").allInnerTexts();
    assert.deepEqual(verdicts, expectedNames.map(() => "通过"));
    for (const figures of await page.getByTestId("group-figures").allInnerTexts()) {
      assert.match(figures, /^自身得分 \d\.\d{3} · 差距 \d\.\d{3} · 正确 (\d+)\/\1$/);
    }
    await waitUntil(
      () => page.getByTestId("group-crop").evaluateAll((images) => images.every((image) => image.complete && image.naturalWidth > 0)),
      10000,
      "every crop to load",
    );
    const unseen = await page.getByTestId("not-seen-yet").locator(".n-tag").allInnerTexts();
    assert.equal(unseen.length, statNames.size - occurring.size);
    assert.ok(unseen.every((name) => !expectedNames.includes(name)));

    // The endpoints refuse what the calibration did not produce.
    const result = (await gemsight.call("GET", "/api/calibration_result")).body;
    const lookCount = result.groups.reduce((sum, group) => sum + group.look_ids.length, 0);
    for (const crop of [String(lookCount), "-1", "abc", "1e3", "0x1"]) {
      assert.equal((await gemsight.call("GET", `/api/calibration_crop/${crop}`)).status, 404, crop);
    }
    assert.equal((await gemsight.call("GET", `/api/calibration_crop/${result.groups[0].crop_id}`)).status, 200);
    for (const labels of [[{ crop_id: lookCount, stat_id: null }], [{ crop_id: 0, stat_id: "no_such_stat" }], [{ crop_id: "0", stat_id: null }], "x"]) {
      assert.equal((await gemsight.call("POST", "/api/calibration_labels", { labels })).status, 422, JSON.stringify(labels));
    }

    // Save and activate from the page.
    await page.getByTestId("save-activate").click();
    await page.getByTestId("save-note").filter({ hasText: "已启用模板配置「noto-e2e」" }).waitFor({ timeout: 30000 });
    await page.getByTestId("active-profile").filter({ hasText: "noto-e2e" }).waitFor();
    assert.deepEqual(errors, []);

    // The walk ended at the list's end: back to the top, then a preview with the profile.
    const records = await previewRecords(gemsight);
    assert.equal(records.length, inventory.length);
    assert.deepEqual(records.filter((record) => record.verdict === "skip").map((record) => record.skip_reason), []);
    const key = (stats) => JSON.stringify(stats);
    assert.deepEqual(records.map((record) => key(record.stats)).sort(), inventory.map((essence) => key(essence.stats)).sort());

    // The profile list on the page: export downloads the zip, a refused archive says so and writes
    // nothing, the exported zip imports again over it, and delete removes it.
    const exported = await fetch(`${gemsight.url("127.0.0.1")}/api/profiles/noto-e2e/export`);
    assert.equal(exported.status, 200);
    const zip = Buffer.from(await exported.arrayBuffer());
    assert.equal(zip.subarray(0, 2).toString("latin1"), "PK");
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByTestId("export").first().click()]);
    assert.match(download.suggestedFilename(), /^noto-e2e\.zip$/);
    const profilesBefore = fs.readdirSync(path.join(gemsight.root, "profiles")).sort();
    await page.getByTestId("import-file").setInputFiles({ name: "bad.zip", mimeType: "application/zip", buffer: Buffer.from("not a zip") });
    await page.getByTestId("refusal").filter({ hasText: "导入被拒绝" }).waitFor();
    assert.deepEqual(fs.readdirSync(path.join(gemsight.root, "profiles")).sort(), profilesBefore);
    await page.getByTestId("import-replace").click();
    await page.getByTestId("import-file").setInputFiles({ name: "noto-e2e.zip", mimeType: "application/zip", buffer: zip });
    await page.getByTestId("refusal").waitFor({ state: "detached" });
    await page.getByTestId("profile-row").filter({ hasText: "noto-e2e" }).getByTestId("delete").click();
    await page.locator(".n-popconfirm .n-button--error-type, .n-popconfirm__action .n-button").last().click();
    await page.getByTestId("profile-row").filter({ hasText: "noto-e2e" }).waitFor({ state: "detached" });
    assert.equal(fs.existsSync(path.join(gemsight.root, "profiles", "noto-e2e")), false);
    assert.deepEqual(errors, []);
  });
});
