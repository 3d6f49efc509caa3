// Calls to Gemsight's HTTP API on the page's own origin. Every failure becomes an ApiError that
// keeps the status and the server's "detail", so pages can say in plain words what went wrong.

export class ApiError extends Error {
  // 0 when the server could not be reached at all.
  readonly status: number;
  // The "detail" member of a JSON error body, or the plain body text.
  readonly detail: unknown;

  constructor(status: number, detail: unknown, message: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.detail = detail;
  }
}

async function readBody(response: Response): Promise<unknown> {
  const text = await response.text();
  if (text === "") return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export async function request<T>(method: "GET" | "POST" | "DELETE", path: string, body?: unknown, signal?: AbortSignal): Promise<T> {
  let response: Response;
  try {
    response = await fetch(path, {
      method,
      headers: body === undefined ? undefined : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal,
      cache: "no-store",
    });
  } catch (error) {
    if (error instanceof DOMException && error.name === "AbortError") throw error;
    throw new ApiError(0, null, error instanceof Error ? error.message : String(error));
  }
  const payload = await readBody(response);
  if (!response.ok) {
    const detail =
      payload !== null && typeof payload === "object" && "detail" in payload ? (payload as { detail: unknown }).detail : payload;
    throw new ApiError(response.status, detail, typeof detail === "string" ? detail : `HTTP ${response.status}`);
  }
  return payload as T;
}

export const get = <T>(path: string, signal?: AbortSignal) => request<T>("GET", path, undefined, signal);
export const post = <T>(path: string, body?: unknown) => request<T>("POST", path, body);
export const del = <T>(path: string) => request<T>("DELETE", path);
