// ANSI SGR escape sequences (as the log stream sends them) turned into escaped HTML spans.
//
// The parser keeps its style state between calls, so a colour opened in one line or frame still
// applies to the text that follows it until a reset.

export type AnsiColor = { kind: "palette"; index: number } | { kind: "rgb"; r: number; g: number; b: number };

export interface SgrState {
  fg: AnsiColor | null;
  bg: AnsiColor | null;
  bold: boolean;
  dim: boolean;
  italic: boolean;
  underline: boolean;
}

export const PLAIN_STATE: Readonly<SgrState> = Object.freeze({
  fg: null,
  bg: null,
  bold: false,
  dim: false,
  italic: false,
  underline: false,
});

// ESC [ parameters final-byte; only "m" (SGR) changes the style, every other sequence is dropped.
// eslint-disable-next-line no-control-regex
const CSI = /\x1b\[([0-9;:?]*)([@-~])/g;
// Lone escapes and other C0 controls that a terminal would not print (tab and line feed stay).
// eslint-disable-next-line no-control-regex
const STRAY_CONTROLS = /[\x00-\x08\x0b-\x1f\x7f]/g;

const HTML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c] ?? c);
}

function clampByte(value: number | undefined): number {
  return Math.max(0, Math.min(255, value ?? 0));
}

// Reads an extended colour (38/48 ;5;n or ;2;r;g;b) starting at params[i]; returns the colour and
// how many parameters it used after the 38/48.
function extendedColor(params: number[], i: number): { color: AnsiColor | null; used: number } {
  const mode = params[i + 1];
  if (mode === 5) {
    const index = params[i + 2];
    return index === undefined ? { color: null, used: 1 } : { color: { kind: "palette", index: clampByte(index) }, used: 2 };
  }
  if (mode === 2) {
    return {
      color: { kind: "rgb", r: clampByte(params[i + 2]), g: clampByte(params[i + 3]), b: clampByte(params[i + 4]) },
      used: 4,
    };
  }
  return { color: null, used: 1 };
}

// Applies one SGR parameter list to a state and returns the new state (the argument is unchanged).
export function applySgr(state: Readonly<SgrState>, params: number[]): SgrState {
  const next: SgrState = { ...state };
  if (params.length === 0) {
    return { ...PLAIN_STATE };
  }
  for (let i = 0; i < params.length; i++) {
    const code = params[i] ?? 0;
    if (code === 0) {
      Object.assign(next, PLAIN_STATE);
    } else if (code === 1) {
      next.bold = true;
    } else if (code === 2) {
      next.dim = true;
    } else if (code === 3) {
      next.italic = true;
    } else if (code === 4) {
      next.underline = true;
    } else if (code === 22) {
      next.bold = false;
      next.dim = false;
    } else if (code === 23) {
      next.italic = false;
    } else if (code === 24) {
      next.underline = false;
    } else if (code >= 30 && code <= 37) {
      next.fg = { kind: "palette", index: code - 30 };
    } else if (code >= 90 && code <= 97) {
      next.fg = { kind: "palette", index: code - 90 + 8 };
    } else if (code === 39) {
      next.fg = null;
    } else if (code >= 40 && code <= 47) {
      next.bg = { kind: "palette", index: code - 40 };
    } else if (code >= 100 && code <= 107) {
      next.bg = { kind: "palette", index: code - 100 + 8 };
    } else if (code === 49) {
      next.bg = null;
    } else if (code === 38 || code === 48) {
      const { color, used } = extendedColor(params, i);
      if (color) {
        if (code === 38) next.fg = color;
        else next.bg = color;
      }
      i += used;
    }
  }
  return next;
}

function parseParams(text: string): number[] {
  if (text === "") return [];
  return text.split(/[;:]/).map((part) => (part === "" ? 0 : Number.parseInt(part, 10) || 0));
}

function colorCss(color: AnsiColor): { cls?: string; css?: string } {
  if (color.kind === "palette" && color.index < 16) {
    return { cls: String(color.index) };
  }
  if (color.kind === "palette") {
    return { css: xterm256(color.index) };
  }
  return { css: `rgb(${color.r},${color.g},${color.b})` };
}

// The 6x6x6 cube and grey ramp of the 256-colour palette (indices 16-255).
function xterm256(index: number): string {
  if (index >= 232) {
    const level = 8 + (index - 232) * 10;
    return `rgb(${level},${level},${level})`;
  }
  const cube = index - 16;
  const steps = [0, 95, 135, 175, 215, 255];
  const r = steps[Math.floor(cube / 36) % 6];
  const g = steps[Math.floor(cube / 6) % 6];
  const b = steps[cube % 6];
  return `rgb(${r},${g},${b})`;
}

// The opening tag for a state, or "" when the state is plain. Palette colours become classes
// (ansi-fg-N / ansi-bg-N) so the page's theme picks the shades; true colours are inline styles.
export function openTag(state: Readonly<SgrState>): string {
  const classes: string[] = [];
  const styles: string[] = [];
  if (state.fg) {
    const { cls, css } = colorCss(state.fg);
    if (cls) classes.push(`ansi-fg-${cls}`);
    if (css) styles.push(`color:${css}`);
  }
  if (state.bg) {
    const { cls, css } = colorCss(state.bg);
    if (cls) classes.push(`ansi-bg-${cls}`);
    if (css) styles.push(`background-color:${css}`);
  }
  if (state.bold) classes.push("ansi-bold");
  if (state.dim) classes.push("ansi-dim");
  if (state.italic) classes.push("ansi-italic");
  if (state.underline) classes.push("ansi-underline");
  if (classes.length === 0 && styles.length === 0) return "";
  const classAttr = classes.length ? ` class="${classes.join(" ")}"` : "";
  const styleAttr = styles.length ? ` style="${styles.join(";")}"` : "";
  return `<span${classAttr}${styleAttr}>`;
}

export interface AnsiRender {
  html: string;
  plain: string;
  state: SgrState;
}

// Renders text that may hold SGR sequences, starting from `state`; returns the HTML, the text
// without any escape sequence, and the state at the end.
export function ansiToHtml(text: string, state: Readonly<SgrState> = PLAIN_STATE): AnsiRender {
  let html = "";
  let plain = "";
  let current: SgrState = { ...state };
  let last = 0;
  const emit = (chunk: string) => {
    const visible = chunk.replace(STRAY_CONTROLS, "");
    if (visible === "") return;
    plain += visible;
    const open = openTag(current);
    html += open ? `${open}${escapeHtml(visible)}</span>` : escapeHtml(visible);
  };
  CSI.lastIndex = 0;
  for (let match = CSI.exec(text); match !== null; match = CSI.exec(text)) {
    emit(text.slice(last, match.index));
    if (match[2] === "m") {
      current = applySgr(current, parseParams(match[1] ?? ""));
    }
    last = CSI.lastIndex;
  }
  emit(text.slice(last));
  return { html, plain, state: current };
}

// Text with every escape sequence removed.
export function stripAnsi(text: string): string {
  return text.replace(CSI, "").replace(STRAY_CONTROLS, "");
}
