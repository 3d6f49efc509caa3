import { describe, expect, it } from "vitest";
import { ansiToHtml, applySgr, PLAIN_STATE, stripAnsi } from "./ansi";

const ESC = "\x1b";

describe("ansiToHtml", () => {
  it.each([
    ["plain text", "hello", "hello"],
    ["foreground palette", `${ESC}[32mok${ESC}[0m`, '<span class="ansi-fg-2">ok</span>'],
    ["bright foreground", `${ESC}[91mx`, '<span class="ansi-fg-9">x</span>'],
    ["light yellow background", `${ESC}[103mx`, '<span class="ansi-bg-11">x</span>'],
    ["bold and colour together", `${ESC}[1;33mx`, '<span class="ansi-fg-3 ansi-bold">x</span>'],
    ["true colour", `${ESC}[38;2;255;128;0mx`, '<span style="color:rgb(255,128,0)">x</span>'],
    ["256-colour cube", `${ESC}[38;5;196mx`, '<span style="color:rgb(255,0,0)">x</span>'],
    ["empty SGR resets", `${ESC}[31ma${ESC}[mb`, '<span class="ansi-fg-1">a</span>b'],
    ["non-SGR sequences are dropped", `a${ESC}[2Kb${ESC}[1Ac`, "abc"],
    ["HTML is escaped", `<b>"x" & 'y'</b>`, "&lt;b&gt;&quot;x&quot; &amp; &#39;y&#39;&lt;/b&gt;"],
    ["escaped inside a span", `${ESC}[31m<script>`, '<span class="ansi-fg-1">&lt;script&gt;</span>'],
  ])("%s", (_name, input, html) => {
    expect(ansiToHtml(input).html).toBe(html);
  });

  it("renders a record of the console format with the level colour restored after the time", () => {
    // <green>{time}</> [<level>{level}</>] <level><normal>{message}</></>, with WARNING in yellow.
    const line = `${ESC}[32m12-31 23:59:59${ESC}[0m [${ESC}[33mWARNING${ESC}[0m] ${ESC}[33m${ESC}[22m注意${ESC}[0m${ESC}[33m${ESC}[0m`;
    const out = ansiToHtml(line);
    expect(out.plain).toBe("12-31 23:59:59 [WARNING] 注意");
    expect(out.html).toBe(
      '<span class="ansi-fg-2">12-31 23:59:59</span> [<span class="ansi-fg-3">WARNING</span>] <span class="ansi-fg-3">注意</span>',
    );
    expect(out.state).toEqual(PLAIN_STATE);
  });

  it("carries the style across calls until a reset", () => {
    const first = ansiToHtml(`${ESC}[36mstart`);
    const second = ansiToHtml("continued", first.state);
    expect(second.html).toBe('<span class="ansi-fg-6">continued</span>');
    const third = ansiToHtml(`${ESC}[0mplain`, second.state);
    expect(third.html).toBe("plain");
  });

  it("restores the outer styles when the markup closes an inner tag (reset, then the open codes)", () => {
    // <green><bold>A</>B</>: after the inner close the logger emits 0 then 32 again.
    const out = ansiToHtml(`${ESC}[32m${ESC}[1mA${ESC}[0m${ESC}[32mB${ESC}[0m`);
    expect(out.html).toBe('<span class="ansi-fg-2 ansi-bold">A</span><span class="ansi-fg-2">B</span>');
  });

  it("drops stray control characters but keeps tabs", () => {
    expect(ansiToHtml(`a\x07b\tc${ESC}`).plain).toBe("ab\tc");
  });
});

describe("applySgr", () => {
  it("22 cancels bold and faint only", () => {
    const state = applySgr(PLAIN_STATE, [1, 2, 31, 4]);
    expect(applySgr(state, [22])).toMatchObject({ bold: false, dim: false, underline: true, fg: { kind: "palette", index: 1 } });
  });

  it("39 and 49 restore the default colours", () => {
    const state = applySgr(PLAIN_STATE, [31, 44]);
    expect(applySgr(state, [39, 49])).toEqual(PLAIN_STATE);
  });

  it("ignores a truncated extended colour without swallowing what follows", () => {
    expect(applySgr(PLAIN_STATE, [38, 9, 1])).toMatchObject({ fg: null, bold: true });
  });

  it("does not change the state passed in", () => {
    const state = { ...PLAIN_STATE };
    applySgr(state, [1, 31]);
    expect(state).toEqual(PLAIN_STATE);
  });
});

describe("stripAnsi", () => {
  it("leaves only the text", () => {
    expect(stripAnsi(`${ESC}[32m12-31${ESC}[0m ok`)).toBe("12-31 ok");
  });
});
