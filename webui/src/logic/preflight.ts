// The preflight answer (GET /api/preflight) turned into what the dashboard shows: one row per check
// with its status, message and fix in the page's language, and the game window's state read from
// the window check. The answer comes from the network: anything missing or of an unexpected shape
// is shown as sent (an unknown check id or reason raw), never thrown.
import type { Locale } from "../i18n";
import type { GameWindowState } from "../stores/serverStatus";

export type CheckStatus = "ok" | "warn" | "fail";
export type LocalizedText = Partial<Record<Locale, string>>;

export interface PreflightCheck {
  id: string;
  status: string;
  reason: string;
  skipped: boolean;
  message: LocalizedText | null;
  fix: LocalizedText | null;
  details: Record<string, unknown>;
}

export interface PreflightAnswer {
  screen: string;
  status: string;
  checked_at: string;
  elapsed_ms: number;
  checks: PreflightCheck[];
}

export interface CheckRow {
  id: string;
  // The check's name in the page's language; the id itself for a check this page does not know.
  title: string;
  status: CheckStatus | "unknown";
  // The server's status word when it is none of ok/warn/fail, so it is still shown.
  rawStatus: string;
  skipped: boolean;
  message: string;
  fix: string;
}

export interface PreflightView {
  status: CheckStatus | "unknown";
  rows: CheckRow[];
  // Rows that need the player: fails first, then warnings.
  problems: number;
}

const CHECK_TITLES: Record<string, Record<Locale, string>> = {
  window: { "zh-CN": "游戏窗口", en: "Game window" },
  client_size: { "zh-CN": "窗口尺寸", en: "Window size" },
  display_scaling: { "zh-CN": "显示缩放", en: "Display scaling" },
  capture: { "zh-CN": "画面捕获", en: "Capture" },
  screen: { "zh-CN": "游戏界面", en: "Game screen" },
  templates: { "zh-CN": "识别模板", en: "Templates" },
  settings: { "zh-CN": "设置", en: "Settings" },
  list_position: { "zh-CN": "列表位置", en: "List position" },
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

function text(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === null || value === undefined) return "";
  return typeof value === "object" ? JSON.stringify(value) : String(value);
}

function statusOf(value: unknown): CheckStatus | "unknown" {
  return value === "ok" || value === "warn" || value === "fail" ? value : "unknown";
}

// A localized text in the page's language, else the other one, else what was sent.
function localized(value: unknown, which: Locale): string {
  if (!isRecord(value)) return text(value);
  const other: Locale = which === "en" ? "zh-CN" : "en";
  const picked = value[which] ?? value[other];
  return typeof picked === "string" ? picked : "";
}

export function checkTitle(id: string, which: Locale): string {
  const titles = Object.hasOwn(CHECK_TITLES, id) ? CHECK_TITLES[id] : undefined;
  return titles ? titles[which] : id;
}

export function preflightView(answer: unknown, which: Locale): PreflightView {
  const checks = isRecord(answer) && Array.isArray(answer.checks) ? answer.checks : [];
  const rows = checks.map((check: unknown): CheckRow => {
    const item = isRecord(check) ? check : {};
    const id = text(item.id);
    const reason = text(item.reason);
    // Without a message the reason is the only word there is: shown as sent.
    const message = localized(item.message, which) || reason;
    return {
      id,
      title: checkTitle(id, which),
      status: statusOf(item.status),
      rawStatus: text(item.status),
      skipped: item.skipped === true,
      message,
      fix: item.fix === null || item.fix === undefined ? "" : localized(item.fix, which),
    };
  });
  return {
    status: isRecord(answer) ? statusOf(answer.status) : "unknown",
    rows,
    problems: rows.filter((row) => row.status === "fail" || row.status === "warn").length,
  };
}

// The window's state from the window check's details; "unknown" when the answer has no window
// check, or one without the facts.
export function windowStateOf(answer: unknown): GameWindowState {
  if (!isRecord(answer) || !Array.isArray(answer.checks)) return "unknown";
  const check: unknown = answer.checks.find((item: unknown) => isRecord(item) && item.id === "window");
  if (!isRecord(check) || !isRecord(check.details)) return "unknown";
  const { found, minimised, foreground } = check.details;
  if (found === false) return "missing";
  if (found !== true) return "unknown";
  // A minimised window is found and not in front; the panel's window row says it is minimised.
  return foreground === true && minimised !== true ? "front" : "behind";
}
