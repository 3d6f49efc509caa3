// The API's refusals in plain words: which message of the UI's texts explains a failed request.

export type RefusalKind =
  | "unreachable"
  | "windowNotFound"
  | "windowNotActive"
  | "unsupportedResolution"
  | "versionMismatch"
  | "invalidRequest"
  | "forbidden"
  | "busy"
  | "serverError"
  | "archiveRefused"
  | "other";

export interface Refusal {
  kind: RefusalKind;
  // The server's own words, shown under the explanation.
  detail: string;
}

function detailText(detail: unknown): string {
  if (detail === null || detail === undefined) return "";
  if (typeof detail === "string") return detail;
  if (Array.isArray(detail)) {
    return detail
      .map((p) => (p && typeof p === "object" && "msg" in p ? String((p as { msg: unknown }).msg) : JSON.stringify(p)))
      .join("; ");
  }
  return JSON.stringify(detail);
}

export function classifyRefusal(status: number, detail: unknown): Refusal {
  const text = detailText(detail);
  let kind: RefusalKind = "other";
  if (status === 0) kind = "unreachable";
  else if (text.startsWith("Target window not found")) kind = "windowNotFound";
  else if (text.startsWith("Target window not active")) kind = "windowNotActive";
  else if (text.startsWith("Config version mismatch")) kind = "versionMismatch";
  else if (status === 400) kind = "unsupportedResolution";
  else if (status === 403) kind = "forbidden";
  else if (status === 409) kind = "busy";
  else if (status === 422) kind = "invalidRequest";
  else if (status >= 500) kind = "serverError";
  // Unreachable, there is no server's word to show: the browser's own ("Failed to fetch") says less
  // than the plain explanation, and in English whatever the page's language.
  return { kind, detail: kind === "unreachable" ? "" : text };
}

// Whether what caused a refusal is gone, so its alert can go too: the game window is found again,
// brought to the front, or the server answers again.
export function refusalResolved(kind: RefusalKind, window: "unknown" | "missing" | "behind" | "front", reachable: boolean): boolean {
  switch (kind) {
    case "unreachable":
      return reachable;
    case "windowNotFound":
      return window === "front" || window === "behind";
    case "windowNotActive":
      return window === "front";
    default:
      return false;
  }
}
