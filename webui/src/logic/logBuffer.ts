// The log view's model: frames of the log stream split into lines, each rendered once to HTML,
// tagged with its record's level, and kept to the most recent `capacity` lines.
import { ansiToHtml, PLAIN_STATE, type SgrState } from "./ansi";

export const LOG_LEVELS = ["TRACE", "DEBUG", "INFO", "SUCCESS", "WARNING", "ERROR", "CRITICAL"] as const;
export type LogLevel = (typeof LOG_LEVELS)[number];

export interface LogLine {
  // Increases by one per line ever received; stable while the line is kept.
  id: number;
  // Lines of one record (a message over several lines, an exception trace) share this.
  record: number;
  level: LogLevel | null;
  html: string;
  plain: string;
  // The plain text in lower case, for searching without lowering it again on every keystroke.
  lower: string;
}

// "12-31 23:59:59 [WARNING] ..." opens a record; any other line continues the one before.
const RECORD_HEAD = /^\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[(TRACE|DEBUG|INFO|SUCCESS|WARNING|ERROR|CRITICAL)\]/;

export function levelRank(level: LogLevel | null): number {
  return level === null ? LOG_LEVELS.indexOf("INFO") : LOG_LEVELS.indexOf(level);
}

export class LogBuffer {
  readonly capacity: number;
  private lines_: LogLine[] = [];
  private partial = "";
  private state: SgrState = { ...PLAIN_STATE };
  private nextId = 0;
  private record = 0;
  private recordLevel: LogLevel | null = null;
  private dropped_ = 0;

  constructor(capacity = 5000) {
    this.capacity = capacity;
  }

  get lines(): readonly LogLine[] {
    return this.lines_;
  }

  // Lines that fell out because the buffer was full, since the start.
  get dropped(): number {
    return this.dropped_;
  }

  // Adds one frame of the stream. A frame normally ends with a line break; text after the last
  // break is held until the next frame completes it. Returns the number of lines added.
  append(frame: string): number {
    const text = this.partial + frame;
    const parts = text.split("\n");
    this.partial = parts.pop() ?? "";
    for (const raw of parts) {
      this.pushLine(raw.endsWith("\r") ? raw.slice(0, -1) : raw);
    }
    this.trim();
    return parts.length;
  }

  clear(): void {
    this.dropped_ += this.lines_.length;
    this.lines_ = [];
  }

  private pushLine(raw: string): void {
    const rendered = ansiToHtml(raw, this.state);
    this.state = rendered.state;
    const head = RECORD_HEAD.exec(rendered.plain);
    if (head) {
      this.record++;
      this.recordLevel = head[1] as LogLevel;
    }
    this.lines_.push({
      id: this.nextId++,
      record: this.record,
      level: this.recordLevel,
      html: rendered.html,
      plain: rendered.plain,
      lower: rendered.plain.toLowerCase(),
    });
  }

  private trim(): void {
    const excess = this.lines_.length - this.capacity;
    if (excess > 0) {
      this.lines_.splice(0, excess);
      this.dropped_ += excess;
    }
  }
}

export interface LogFilter {
  minLevel: LogLevel;
  search: string;
}

// The lines a filter lets through, in order. An empty search matches every line; with nothing to
// filter out, the buffer's own array comes back (no copy).
export function filterLines(lines: readonly LogLine[], filter: LogFilter): readonly LogLine[] {
  const min = LOG_LEVELS.indexOf(filter.minLevel);
  const needle = filter.search.trim().toLowerCase();
  if (min === 0 && needle === "") return lines;
  return lines.filter((line) => levelRank(line.level) >= min && (needle === "" || line.lower.includes(needle)));
}
