// Browser-test harness: runs the real gemsight binary in a private root directory, drives Debian's
// Chromium through playwright-core (never a downloaded browser), and lets tests check that the
// server routes the endpoints they need, so a missing one fails with its name.
import { spawn } from "node:child_process";
import http from "node:http";
import { once } from "node:events";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE_DIR = path.resolve(here, "../..");

export const CHROMIUM = process.env.GEMSIGHT_CHROMIUM ?? "/usr/bin/chromium";
export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export function gemsightBinary() {
  const fromEnv = process.env.GEMSIGHT_BINARY;
  if (fromEnv) return fromEnv;
  return path.join(SOURCE_DIR, "build", "dev", "bin", "gemsight");
}

// Why the browser tests cannot run here, or null when they can.
export function missingPrerequisite() {
  if (!fs.existsSync(gemsightBinary())) return `no gemsight binary at ${gemsightBinary()} (build it first)`;
  if (!fs.existsSync(CHROMIUM)) return `no Chromium at ${CHROMIUM} (scripts/install-deps installs it)`;
  if (!fs.existsSync(path.join(SOURCE_DIR, "resources", "webui_dist", "index.html"))) {
    return "no front-end build in resources/webui_dist (cmake --build builds it)";
  }
  return null;
}

// The program with `resources` beside it, as in an installed tree, in a directory of its own, so
// config.json, logs and screenshots of one test never meet another's.
// Without the web view module beside it, gemsight runs without a UI window of its own even on a
// display: the browser page is then its UI.
function makeRoot({ webview = false } = {}) {
  const base = process.env.GEMSIGHT_E2E_WORK_DIR ?? path.join(os.tmpdir(), "gemsight-webui-e2e");
  fs.mkdirSync(base, { recursive: true });
  const root = fs.mkdtempSync(path.join(base, "run-"));
  const binDir = path.dirname(gemsightBinary());
  for (const name of webview ? ["gemsight", "libgemsight_webview.so"] : ["gemsight"]) {
    const built = path.join(binDir, name);
    if (!fs.existsSync(built)) continue;
    try {
      fs.linkSync(built, path.join(root, name));
    } catch {
      fs.copyFileSync(built, path.join(root, name));
      fs.chmodSync(path.join(root, name), 0o755);
    }
  }
  fs.symlinkSync(path.join(SOURCE_DIR, "resources"), path.join(root, "resources"));
  return root;
}

export class Gemsight {
  constructor(child, root) {
    this.child = child;
    this.root = root;
    this.output = "";
    this.port = null;
    this.exited = once(child, "exit");
    child.stderr.setEncoding("utf8");
    child.stdout.setEncoding("utf8");
    const collect = (chunk) => {
      this.output += chunk;
      this.emitLines?.();
    };
    child.stderr.on("data", collect);
    child.stdout.on("data", collect);
  }

  // Starts gemsight on a free port and waits until it says where it listens. `env` adds or, with
  // null values, removes variables. With `display`, it sees the test's X display (to find the
  // simulated game); it never opens a UI window of its own.
  static async start({ env = {}, display = false, timeoutMs = 20000 } = {}) {
    const root = makeRoot({ webview: false });
    const childEnv = { ...process.env, GEMSIGHT_API_PORT: "0", GEMSIGHT_LOG_LEVEL: "DEBUG" };
    if (!display) {
      delete childEnv.DISPLAY;
      delete childEnv.WAYLAND_DISPLAY;
    }
    for (const [name, value] of Object.entries(env)) {
      if (value === null) delete childEnv[name];
      else childEnv[name] = value;
    }
    const child = spawn(path.join(root, "gemsight"), [], { cwd: root, env: childEnv, stdio: ["ignore", "pipe", "pipe"] });
    const gemsight = new Gemsight(child, root);
    const port = await gemsight.waitFor(/Listening on http:\/\/\S+:(\d+)/, timeoutMs);
    gemsight.port = Number(port[1]);
    return gemsight;
  }

  // Resolves with the match once the output holds `pattern`.
  waitFor(pattern, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const match = pattern.exec(this.output);
        if (match) {
          this.emitLines = null;
          clearTimeout(timer);
          resolve(match);
        }
      };
      const timer = setTimeout(() => {
        this.emitLines = null;
        reject(new Error(`gemsight did not log ${pattern} within ${timeoutMs} ms:\n${this.output}`));
      }, timeoutMs);
      this.exited.then(() => {
        clearTimeout(timer);
        if (!pattern.exec(this.output)) reject(new Error(`gemsight exited before logging ${pattern}:\n${this.output}`));
      });
      this.emitLines = check;
      check();
    });
  }

  // Pages open at localhost by default, as the UI window does; tests that care ask for 127.0.0.1.
  url(host = "localhost") {
    return `http://${host}:${this.port}`;
  }

  // A plain HTTP call from the test itself (no browser), answering { status, body }.
  async call(method, pathname, body) {
    const response = await fetch(`${this.url("127.0.0.1")}${pathname}`, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json", Origin: this.url("localhost") },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let parsed = text;
    try {
      parsed = JSON.parse(text);
    } catch {
      // plain text
    }
    return { status: response.status, body: parsed };
  }

  // True when the server routes `pathname` (anything but its plain 404 "Not Found" for an unknown path).
  async has(method, pathname, body) {
    const { status, body: answer } = await this.call(method, pathname, body);
    return !(status === 404 && (answer === "Not Found" || answer?.detail === "Not Found")) && status !== 405;
  }

  // True when a WebSocket handshake at `pathname` succeeds (101), false when refused or unrouted.
  hasSocket(pathname) {
    return new Promise((resolve) => {
      const request = http.request({
        host: "127.0.0.1",
        port: this.port,
        path: pathname,
        headers: {
          Connection: "Upgrade",
          Upgrade: "websocket",
          "Sec-WebSocket-Version": "13",
          "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
        },
      });
      request.on("upgrade", (_response, socket) => {
        socket.destroy();
        resolve(true);
      });
      request.on("response", (response) => {
        response.resume();
        resolve(false);
      });
      request.on("error", () => resolve(false));
      request.end();
    });
  }

    async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      try {
        await this.call("POST", "/api/exit");
      } catch {
        // already going
      }
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    fs.rmSync(this.root, { recursive: true, force: true });
  }
}

export async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}

// A page at 1600x900 that records every request to a host other than the page's own, and every
// uncaught error, for the test to check at its end.
export async function openPage(browser, { locale = null, viewport = { width: 1600, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  if (locale) {
    await context.addInitScript((value) => localStorage.setItem("gemsight.locale", value), locale);
  }
  const page = await context.newPage();
  const foreign = [];
  const errors = [];
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (!["http:", "ws:"].includes(url.protocol) && url.protocol !== "data:") {
      foreign.push(request.url());
      return;
    }
    if (url.protocol === "data:") return;
    const pageUrl = page.url();
    if (pageUrl.startsWith("http") && new URL(pageUrl).host !== url.host) foreign.push(request.url());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  return { context, page, foreign, errors };
}

// Answers the page's /ws/events in the test's place: `connected` resolves once the page has opened
// the stream, and `send(...events)` plays events to it, one JSON line each.
export async function playEventStream(page) {
  let socket = null;
  let resolveConnected;
  const connected = new Promise((resolve) => (resolveConnected = resolve));
  await page.routeWebSocket(/\/ws\/events$/, (ws) => {
    socket = ws;
    resolveConnected();
  });
  const send = (...events) => socket.send(events.map((event) => JSON.stringify(event)).join("\n") + "\n");
  return { connected, send };
}

// Opens the dashboard with its event stream played by the test (see playEventStream); resolves with
// what openPage gives and `send`.
export async function dashboardWithEvents(browser, gemsight, options = {}) {
  const opened = await openPage(browser, options);
  const { connected, send } = await playEventStream(opened.page);
  await opened.page.goto(`${gemsight.url()}/#/dashboard`);
  await connected;
  return { ...opened, send };
}

// Why tests of the simulated game's window cannot run here, or null. Inside the test script the
// display and the simulated game are always there: a missing one is a failure there, and a reason to
// skip only when the tests are run by hand.
export function simWindowMissing() {
  if (process.env.GEMSIGHT_TEST_DISPLAY_PROVIDED) return null;
  if (!process.env.DISPLAY) return "needs an X display with a window manager (scripts/test provides one)";
  if (!fs.existsSync(simBinary())) return `no simulated game at ${simBinary()}`;
  return null;
}

export function simBinary() {
  return process.env.NORVANE_SIM_BINARY ?? path.join(path.dirname(gemsightBinary()), "norvane-sim");
}

// The simulated game as a real window titled "Norvane" on the test's X display; resolves once its
// first frame is on screen. `args` are further options of `norvane-sim window`.
export async function startSimWindow({ resolution = "1920x1080", seed = 5, count = 30, args = [] } = {}) {
  const child = spawn(
    simBinary(),
    ["window", "--resolution", resolution, "--seed", String(seed), "--count", String(count), ...args],
    { stdio: ["ignore", "pipe", "pipe"] },
  );
  let output = "";
  child.stdout.setEncoding("utf8");
  child.stderr.setEncoding("utf8");
  const exited = once(child, "exit");
  await new Promise((resolve, reject) => {
    const onData = (chunk) => {
      output += chunk;
      if (/^ready:/m.test(output)) resolve();
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", onData);
    exited.then(() => reject(new Error(`norvane-sim exited before it was ready:\n${output}`)));
  });
  return {
    output: () => output,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await exited;
      }
    },
  };
}
