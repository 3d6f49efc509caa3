import { describe, expect, it } from "vitest";
import { filterLines, LogBuffer } from "./logBuffer";

const ESC = "\x1b";
const record = (level: string, message: string, time = "01-02 03:04:05") =>
  `${ESC}[32m${time}${ESC}[0m [${level}] ${message}${ESC}[0m\n`;

describe("LogBuffer", () => {
  it("splits a frame of several records into lines with their levels", () => {
    const buffer = new LogBuffer();
    const added = buffer.append(record("INFO", "a") + record("ERROR", "b"));
    expect(added).toBe(2);
    expect(buffer.lines.map((l) => [l.level, l.plain])).toEqual([
      ["INFO", "01-02 03:04:05 [INFO] a"],
      ["ERROR", "01-02 03:04:05 [ERROR] b"],
    ]);
  });

  it("gives the continuation lines of a record (a multi-line message, a trace) the record's level", () => {
    const buffer = new LogBuffer();
    buffer.append(`01-02 03:04:05 [ERROR] failed\nTraceback line 1\n  line 2\n${record("INFO", "next")}`);
    expect(buffer.lines.map((l) => l.level)).toEqual(["ERROR", "ERROR", "ERROR", "INFO"]);
    expect(new Set(buffer.lines.slice(0, 3).map((l) => l.record)).size).toBe(1);
    expect(buffer.lines[3]!.record).not.toBe(buffer.lines[0]!.record);
  });

  it("keeps colour across the lines of one record", () => {
    const buffer = new LogBuffer();
    buffer.append(`01-02 03:04:05 [INFO] ${ESC}[33mfirst\nsecond${ESC}[0m\n`);
    expect(buffer.lines[1]!.html).toBe('<span class="ansi-fg-3">second</span>');
  });

  it("holds an unfinished line until the next frame completes it", () => {
    const buffer = new LogBuffer();
    expect(buffer.append("01-02 03:04:05 [INFO] par")).toBe(0);
    expect(buffer.append("tial\n")).toBe(1);
    expect(buffer.lines[0]!.plain).toBe("01-02 03:04:05 [INFO] partial");
  });

  it("keeps only the newest lines, with ids that keep increasing", () => {
    const buffer = new LogBuffer(5000);
    let frame = "";
    for (let i = 0; i < 12000; i++) frame += `01-02 03:04:05 [INFO] line ${i}\n`;
    buffer.append(frame);
    expect(buffer.lines.length).toBe(5000);
    expect(buffer.lines[0]!.plain).toBe("01-02 03:04:05 [INFO] line 7000");
    expect(buffer.lines[4999]!.id).toBe(11999);
    expect(buffer.dropped).toBe(7000);
  });

  it("strips a CR before the line break", () => {
    const buffer = new LogBuffer();
    buffer.append("01-02 03:04:05 [INFO] windows\r\n");
    expect(buffer.lines[0]!.plain).toBe("01-02 03:04:05 [INFO] windows");
  });
});

describe("filterLines", () => {
  const buffer = new LogBuffer();
  buffer.append(
    record("DEBUG", "Recognizer ready") +
      record("INFO", "正在扫描第 1 行第 1 列的基质...") +
      record("WARNING", "Norvane窗口不在前台") +
      "  with a second line\n" +
      record("CRITICAL", "boom"),
  );
  const lines = buffer.lines;

  it.each([
    ["TRACE", "", 5],
    ["INFO", "", 4],
    ["WARNING", "", 3],
    ["CRITICAL", "", 1],
    ["TRACE", "norvane", 1],
    ["TRACE", "扫描", 1],
    ["TRACE", "RECOGNIZER", 1],
    ["INFO", "recognizer", 0],
    ["TRACE", "  ", 5],
  ] as const)("min %s, search %j keeps %i lines", (minLevel, search, count) => {
    expect(filterLines(lines, { minLevel, search })).toHaveLength(count);
  });

  it("hands back the buffer's lines themselves when nothing is filtered out", () => {
    expect(filterLines(lines, { minLevel: "TRACE", search: "" })).toBe(lines);
  });
});
