// Vite build and dev server for Gemsight's front end.
//
// The build lands in the resource directory's webui_dist, which the Gemsight server serves at "/".
// `npm run dev` serves the pages with hot reload at Gemsight's dev URL (GEMSIGHT_DEV_URL, by default
// http://localhost:3000, the page Gemsight's window opens with GEMSIGHT_DEV_MODE=true) and forwards
// /api and /ws to Gemsight on GEMSIGHT_API_PORT (325 by default).
import { fileURLToPath, URL } from "node:url";
import vue from "@vitejs/plugin-vue";
import { defineConfig } from "vitest/config";

const apiPort = Number(process.env.GEMSIGHT_API_PORT ?? "325");
const devUrl = new URL(process.env.GEMSIGHT_DEV_URL ?? "http://localhost:3000");
// The Host header is passed on unchanged, so Gemsight sees the browser's own origin and host.
const apiTarget = `http://localhost:${apiPort}`;

export default defineConfig({
  plugins: [vue()],
  base: "./",
  build: {
    outDir: fileURLToPath(new URL("../resources/webui_dist", import.meta.url)),
    emptyOutDir: true,
    chunkSizeWarningLimit: 1200,
    reportCompressedSize: true,
  },
  server: {
    port: Number(devUrl.port || "80"),
    strictPort: true,
    host: devUrl.hostname,
    proxy: {
      "/api": { target: apiTarget },
      "/ws": { target: apiTarget, ws: true },
    },
  },
  test: {
    include: ["src/**/*.test.ts"],
    environment: "node",
  },
});
