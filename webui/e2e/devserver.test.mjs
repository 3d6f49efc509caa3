// `npm run dev` against a gemsight in development mode: the dev server serves the pages at the
// dev URL and forwards /api and /ws to gemsight, so a front-end developer works with hot reload
// against the real program.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import net from "node:net";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { Gemsight, launchBrowser, missingPrerequisite, openPage, SOURCE_DIR } from "./harness.mjs";

const skip = missingPrerequisite();

function freePort() {
  return new Promise((resolve) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

describe("development mode", { skip: skip ?? false }, () => {
  let gemsight;
  let vite;
  let browser;
  let devUrl;

  before(async () => {
    devUrl = `http://localhost:${await freePort()}`;
    gemsight = await Gemsight.start({ env: { GEMSIGHT_DEV_MODE: "true", GEMSIGHT_DEV_URL: devUrl } });
    vite = spawn(process.execPath, [path.join(SOURCE_DIR, "webui", "node_modules", "vite", "bin", "vite.js")], {
      cwd: path.join(SOURCE_DIR, "webui"),
      env: { ...process.env, GEMSIGHT_API_PORT: String(gemsight.port), GEMSIGHT_DEV_URL: devUrl },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    await new Promise((resolve, reject) => {
      const onData = (chunk) => {
        output += chunk;
        if (output.includes("ready in")) resolve();
      };
      vite.stdout.on("data", onData);
      vite.stderr.on("data", onData);
      vite.on("exit", () => reject(new Error(`vite exited:\n${output}`)));
    });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    if (vite && vite.exitCode === null) {
      vite.kill("SIGTERM");
      await once(vite, "exit");
    }
    await gemsight?.stop();
  });

  test("the dev server's page reaches gemsight through its proxy", async () => {
    // Gemsight itself serves no pages in development mode.
    assert.equal((await gemsight.call("GET", "/")).status, 404);
    const { page, errors } = await openPage(browser);
    await page.goto(`${devUrl}/`);
    const version = (await gemsight.call("GET", "/api/version")).body;
    await page.getByText(`已连接 Gemsight ${version ?? ""}`.trim()).waitFor({ timeout: 30000 });
    assert.deepEqual(errors, []);
  });
});
