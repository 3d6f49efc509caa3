// Figures for the front end's weight and start: the built bundle's size (raw and gzip), and the
// dashboard's time to interactive in headless Chromium against the real gemsight, cold cache.
//
//   node bench/load_bench.mjs [runs]
//
// Time to interactive here: from navigation start until the dashboard's buttons are on screen
// and the main thread has had no long task (> 50 ms) for 500 ms; reported as median and worst.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { Gemsight, launchBrowser, missingPrerequisite, SOURCE_DIR } from "../e2e/harness.mjs";

const runs = Number(process.argv[2] ?? "9");
const dist = path.join(SOURCE_DIR, "resources", "webui_dist");

function bundleSizes() {
  const rows = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else {
        const bytes = fs.readFileSync(full);
        rows.push({ file: path.relative(dist, full), raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length });
      }
    }
  };
  walk(dist);
  return rows;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// Runs in the page before its own scripts: notes long tasks and when the dashboard's buttons appear.
function instrument() {
  window.__tti = { longTaskEnds: [], ready: null };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.__tti.longTaskEnds.push(entry.startTime + entry.duration);
  }).observe({ type: "longtask", buffered: true });
  const check = () => {
    if (window.__tti.ready === null && document.querySelector("[data-testid='toggle-essence']")) {
      window.__tti.ready = performance.now();
    }
  };
  new MutationObserver(check).observe(document, { childList: true, subtree: true });
}

async function main() {
  const reason = missingPrerequisite();
  if (reason) throw new Error(reason);
  const sizes = bundleSizes();
  const total = sizes.reduce((sum, row) => ({ raw: sum.raw + row.raw, gzip: sum.gzip + row.gzip }), { raw: 0, gzip: 0 });
  console.log("bundle (resources/webui_dist):");
  for (const row of sizes) console.log(`  ${row.file.padEnd(34)} ${(row.raw / 1024).toFixed(1).padStart(8)} KiB  gzip ${(row.gzip / 1024).toFixed(1).padStart(7)} KiB`);
  console.log(`  ${"total".padEnd(34)} ${(total.raw / 1024).toFixed(1).padStart(8)} KiB  gzip ${(total.gzip / 1024).toFixed(1).padStart(7)} KiB`);

  const gemsight = await Gemsight.start();
  const browser = await launchBrowser();
  const tti = [];
  const ready = [];
  try {
    for (let i = 0; i < runs; i++) {
      const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
      await context.addInitScript(instrument);
      const page = await context.newPage();
      await page.goto(`${gemsight.url()}/`);
      await page.getByTestId("toggle-essence").waitFor();
      // Quiet window: 500 ms after the last long task (or after the buttons appeared).
      const result = await page.evaluate(async () => {
        const state = window.__tti;
        for (;;) {
          const lastLong = Math.max(0, ...state.longTaskEnds);
          const since = Math.max(lastLong, state.ready ?? 0);
          if (performance.now() - since >= 500) return { ready: state.ready, tti: since };
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      });
      tti.push(result.tti);
      ready.push(result.ready);
      await context.close();
    }
  } finally {
    await browser.close();
    await gemsight.stop();
  }
  console.log(`dashboard, ${runs} cold loads at 1600x900:`);
  console.log(`  buttons on screen   median ${median(ready).toFixed(0)} ms, worst ${Math.max(...ready).toFixed(0)} ms`);
  console.log(`  time to interactive median ${median(tti).toFixed(0)} ms, worst ${Math.max(...tti).toFixed(0)} ms`);
}

await main();
