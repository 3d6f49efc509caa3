import { describe, expect, it } from "vitest";
import { filterRecords, reportKind, reportUrl, undoScope, type ReportRecord, type ScanReport } from "./reports";

function record(overrides: Partial<ReportRecord>): ReportRecord {
  return {
    page: 1,
    row: 1,
    column: 1,
    stats: ["attr_vigor", null, "skill_tide"],
    levels: [2, null, 1],
    rarity: "5",
    locked_before: false,
    deprecated_before: false,
    verdict: "trash",
    reason: "不匹配任何已实装武器",
    skip_reason: "",
    matched_weapons: [],
    high_level: false,
    weapons_all_blocked: false,
    dry_run: false,
    clicks: [],
    locked_after: false,
    deprecated_after: false,
    after_verified: null,
    ...overrides,
  };
}

const records = [
  record({ column: 1, verdict: "treasure", matched_weapons: ["wpn_sword"], clicks: [{ button: "lock", clicked: true, verified: null }] }),
  record({ column: 2, verdict: "trash" }),
  record({ column: 3, verdict: "skip", skip_reason: "uncertain_state", locked_before: null, reason: "按钮状态无法识别" }),
  record({ column: 4, verdict: "trash", clicks: [{ button: "deprecate", clicked: false, verified: null }] }),
];

describe("filterRecords", () => {
  const names = (id: string) => ({ wpn_sword: "霜刃", attr_vigor: "活力" })[id];
  it.each([
    [{ verdict: "all", changedOnly: false, text: "" }, [1, 2, 3, 4]],
    [{ verdict: "trash", changedOnly: false, text: "" }, [2, 4]],
    [{ verdict: "all", changedOnly: true, text: "" }, [1]], // a preview's click was not made
    [{ verdict: "all", changedOnly: false, text: "霜刃" }, [1]], // by weapon name
    [{ verdict: "all", changedOnly: false, text: "活力" }, [1, 2, 3, 4]], // by stat name
    [{ verdict: "all", changedOnly: false, text: "  WPN_SWORD " }, [1]], // ID, any case, trimmed
    [{ verdict: "skip", changedOnly: false, text: "无法识别" }, [3]], // by reason
    [{ verdict: "restore", changedOnly: false, text: "" }, []],
  ] as const)("%j keeps columns %j", (filter, columns) => {
    expect(filterRecords(records, filter, names).map((r) => r.column)).toEqual(columns);
  });
});

describe("undoScope and reportKind", () => {
  const report = (dryRun: boolean): ScanReport => ({
    name: "scan_20261215_100000",
    task_type: "essence",
    dry_run: dryRun,
    source_report: null,
    started_at: "2026-12-15 10:00:00",
    finished_at: "2026-12-15 10:01:00",
    end_reason: "completed",
    total: 3,
    counts: {},
    summary: { visited: 4, treasure: 1, trash: 2, skipped: 1, restored: 0, clicks: 1, changed: 1 },
    records,
  });
  it("counts the essences and clicks an undo would put back", () => {
    expect(undoScope(report(false))).toEqual({ essences: 1, clicks: 1 });
  });
  it("has nothing to undo for a preview", () => {
    expect(undoScope(report(true))).toEqual({ essences: 0, clicks: 0 });
    expect(reportKind(report(true))).toBe("preview");
    expect(reportKind({ task_type: "undo", dry_run: false })).toBe("undo");
    expect(reportKind({ task_type: "essence", dry_run: false })).toBe("essence");
  });
  it("builds the file URLs from the name", () => {
    expect(reportUrl("scan_20261215_100000", "csv")).toBe("api/reports/scan_20261215_100000.csv");
  });
});
