// The log view under a flood: 5,000 lines per second for 10 seconds into the built Log page through a
// real WebSocket, framed as gemsight frames them (up to 32 console-format records with their colour
// codes per frame). Reports the frame rate the page kept, per second and overall, and how many
// lines it kept (at most 5,000). A stand-in server plays the stream, since gemsight cannot be made
// to log at a chosen rate.
//
//   node bench/log_view_bench.mjs [lines_per_second] [seconds]
import { setTimeout as sleep } from "node:timers/promises";
import path from "node:path";
import { CHROMIUM, launchBrowser, SOURCE_DIR } from "../e2e/harness.mjs";
import { startStreamServer } from "./stream_server.mjs";

const linesPerSecond = Number(process.argv[2] ?? "5000");
const seconds = Number(process.argv[3] ?? "10");
const BATCH = 32;

const ESC = "\x1b";
const LEVELS = [
  ["DEBUG", "34", "[Recognizer] best score 0.913 for 攻击提升"],
  ["INFO", "1", "正在扫描第 3 行第 7 列的基质..."],
  ["SUCCESS", "32", "这个基质是<宝藏>，匹配武器：长剑·霜语、巨剑·烈阳"],
  ["WARNING", "33", "这个基质只能用于已屏蔽的武器，视为养成材料。"],
  ["INFO", "1", `给你自动锁上了，记得保管好哦！(*/ω＼*) ${ESC}[103m高亮${ESC}[0m`],
];

function record(n) {
  const [level, colour, message] = LEVELS[n % LEVELS.length];
  const time = `12-15 07:${String(Math.floor(n / 6000) % 60).padStart(2, "0")}:${String(Math.floor(n / 100) % 60).padStart(2, "0")}`;
  return `${ESC}[32m${time}${ESC}[0m [${ESC}[${colour}m${level}${ESC}[0m] ${ESC}[${colour}m${ESC}[22m${message} #${n}${ESC}[0m${ESC}[${colour}m${ESC}[0m\n`;
}

// Runs in the page: timestamps of every animation frame while `window.__frames.on`.
function recordFrames() {
  window.__frames = { on: false, times: [] };
  const loop = (time) => {
    if (window.__frames.on) window.__frames.times.push(time);
    requestAnimationFrame(loop);
  };
  requestAnimationFrame(loop);
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

async function main() {
  const server = await startStreamServer(path.join(SOURCE_DIR, "resources", "webui_dist"));
  const browser = await launchBrowser();
  try {
    const context = await browser.newContext({ viewport: { width: 1600, height: 900 } });
    await context.addInitScript(recordFrames);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.port}/#/log`);
    await page.getByTestId("log-viewport").waitFor();
    while (server.clients() === 0) await sleep(10);
    await sleep(500);

    await page.evaluate(() => (window.__frames.on = true));
    const total = linesPerSecond * seconds;
    const start = performance.now();
    let sent = 0;
    let frames = 0;
    while (sent < total) {
      const due = Math.min(total, Math.floor(((performance.now() - start) / 1000) * linesPerSecond));
      while (sent < due) {
        let frame = "";
        const end = Math.min(due, sent + BATCH);
        for (; sent < end; sent++) frame += record(sent);
        server.send(frame);
        frames++;
      }
      await sleep(4);
    }
    const sendSeconds = (performance.now() - start) / 1000;
    const lastLine = `#${total - 1}`;
    await page.getByTestId("log-viewport").getByText(lastLine).waitFor({ timeout: 10000 }).catch(async (e) => { await page.screenshot({ path: "/tmp/bench-fail.png" }); console.log(await page.getByTestId("log-count").innerText()); throw e; });
    const result = await page.evaluate(() => {
      window.__frames.on = false;
      const el = document.querySelector("[data-testid='log-viewport']");
      return {
        times: window.__frames.times,
        count: document.querySelector("[data-testid='log-count']").textContent,
        rows: el.querySelectorAll(".row").length,
        heapMb: performance.memory ? performance.memory.usedJSHeapSize / 1048576 : null,
      };
    });

    const times = result.times;
    const intervals = times.slice(1).map((t, i) => t - times[i]);
    const perSecond = [];
    for (let s = times[0]; s + 1000 <= times[times.length - 1]; s += 1000) {
      perSecond.push(times.filter((t) => t >= s && t < s + 1000).length);
    }
    const overall = (times.length - 1) / ((times[times.length - 1] - times[0]) / 1000);
    console.log(`Chromium ${CHROMIUM} (${browser.version()}), page 1600x900`);
    console.log(`sent ${total} lines in ${frames} frames over ${sendSeconds.toFixed(2)} s (${(total / sendSeconds).toFixed(0)} lines/s)`);
    console.log(`frames per second, each whole second: ${perSecond.join(" ")}`);
    console.log(`overall ${overall.toFixed(1)} fps; lowest second ${Math.min(...perSecond)} fps`);
    console.log(
      `frame interval median ${quantile(intervals, 0.5).toFixed(1)} ms, p95 ${quantile(intervals, 0.95).toFixed(1)} ms, ` +
        `p99 ${quantile(intervals, 0.99).toFixed(1)} ms, longest ${Math.max(...intervals).toFixed(1)} ms`,
    );
    console.log(`lines kept: ${result.count}; DOM rows: ${result.rows}; JS heap ${result.heapMb?.toFixed(1) ?? "?"} MiB`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();
