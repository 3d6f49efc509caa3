import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../api/http";
import { exportUrl, importProfile, importRefusal, profilePath } from "./profiles";

afterEach(() => vi.unstubAllGlobals());

describe("profile paths", () => {
  it("encode a name as one path segment", () => {
    expect(profilePath("我的配置")).toBe("/api/profiles/%E6%88%91%E7%9A%84%E9%85%8D%E7%BD%AE");
    expect(exportUrl("a/b c")).toBe("/api/profiles/a%2Fb%20c/export");
  });
});

describe("importProfile", () => {
  it("posts the file as a zip body, asking to replace only when told", async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ name: "mine" }), { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    const file = new Blob([new Uint8Array([0x50, 0x4b, 5, 6])]);
    expect((await importProfile(file, false)).name).toBe("mine");
    await importProfile(file, true);
    const [first, second] = fetchMock.mock.calls as unknown as [string, RequestInit][];
    expect(first?.[0]).toBe("/api/profiles/import");
    expect(second?.[0]).toBe("/api/profiles/import?replace=true");
    expect(first?.[1].method).toBe("POST");
    expect(first?.[1].body).toBe(file);
    expect((first?.[1].headers as Record<string, string>)["Content-Type"]).toBe("application/zip");
  });

  it("turns a refusal into an ApiError carrying the server's reason", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(JSON.stringify({ detail: "the archive has no profile.json" }), { status: 400 })),
    );
    const error = await importProfile(new Blob(["x"]), false).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).status).toBe(400);
    expect((error as ApiError).message).toBe("the archive has no profile.json");
  });

  it("reports an unreachable server as status 0", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    const error = await importProfile(new Blob(["x"]), false).catch((e: unknown) => e);
    expect((error as ApiError).status).toBe(0);
  });
});

describe("importRefusal", () => {
  it.each([
    [new ApiError(400, "entry '../x.png' is not a safe path", "x"), "archiveRefused", "entry '../x.png' is not a safe path"],
    [new ApiError(409, "exists", "x"), "busy", "exists"],
    [new ApiError(0, null, "Failed to fetch"), "unreachable", ""],
    [new Error("boom"), "unreachable", ""],
  ])("%s", (error, kind, detail) => {
    expect(importRefusal(error)).toEqual({ kind, detail });
  });
});
