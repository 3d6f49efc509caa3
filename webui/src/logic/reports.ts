// Scan reports as the server serves them, and the pure parts of the reports page: filtering the
// records, describing a click, what an undo of a report would do, and the list's pages.

export type Verdict = "treasure" | "trash" | "skip" | "restore";

export interface ReportClick {
  button: "lock" | "deprecate";
  clicked: boolean;
  verified: boolean | null;
}

export interface ReportRecord {
  page: number;
  row: number;
  column: number;
  stats: (string | null)[];
  levels: (number | null)[];
  rarity: string;
  locked_before: boolean | null;
  deprecated_before: boolean | null;
  verdict: Verdict;
  reason: string;
  skip_reason: string;
  matched_weapons: string[];
  high_level: boolean;
  weapons_all_blocked: boolean;
  dry_run: boolean;
  clicks: ReportClick[];
  locked_after: boolean | null;
  deprecated_after: boolean | null;
  after_verified: boolean | null;
}

export interface ReportSummary {
  visited: number;
  treasure: number;
  trash: number;
  skipped: number;
  restored: number;
  clicks: number;
  changed: number;
}

export interface ReportListEntry {
  name: string;
  task_type: "essence" | "undo";
  dry_run: boolean;
  source_report: string | null;
  started_at: string;
  end_reason: string;
  summary: ReportSummary;
}

export interface ScanReport extends Omit<ReportListEntry, "summary"> {
  finished_at: string;
  total: number;
  counts: Record<string, number>;
  summary: ReportSummary;
  records: ReportRecord[];
}

export interface RecordFilter {
  verdict: Verdict | "all";
  changedOnly: boolean;
  // Matched against stat IDs and names, weapon IDs and names, and the reason, case-insensitively.
  text: string;
}

export type NameOf = (id: string) => string | undefined;

export function madeClicks(record: ReportRecord): number {
  return record.clicks.filter((click) => click.clicked).length;
}

export function filterRecords(records: ReportRecord[], filter: RecordFilter, nameOf: NameOf = () => undefined): ReportRecord[] {
  const needle = filter.text.trim().toLowerCase();
  return records.filter((record) => {
    if (filter.verdict !== "all" && record.verdict !== filter.verdict) return false;
    if (filter.changedOnly && madeClicks(record) === 0) return false;
    if (needle === "") return true;
    const words = [
      ...record.stats.filter((stat): stat is string => stat !== null).flatMap((stat) => [stat, nameOf(stat) ?? ""]),
      ...record.matched_weapons.flatMap((weapon) => [weapon, nameOf(weapon) ?? ""]),
      record.reason,
    ];
    return words.some((word) => word.toLowerCase().includes(needle));
  });
}

// The kind of run a report comes from: a preview, an undo or a plain scan.
export function reportKind(entry: { task_type: string; dry_run: boolean }): "preview" | "undo" | "essence" {
  if (entry.dry_run) return "preview";
  return entry.task_type === "undo" ? "undo" : "essence";
}

// What an undo of the report would touch: the essences with a click made, and those clicks.
export function undoScope(report: ScanReport): { essences: number; clicks: number } {
  if (report.dry_run) return { essences: 0, clicks: 0 };
  let essences = 0;
  let clicks = 0;
  for (const record of report.records) {
    const made = madeClicks(record);
    if (made > 0 && record.locked_before !== null && record.deprecated_before !== null) {
      essences += 1;
      clicks += made;
    }
  }
  return { essences, clicks };
}

// The report's files under the API: JSON for the page, CSV for spreadsheets.
export function reportUrl(name: string, form: "json" | "csv"): string {
  return `api/reports/${encodeURIComponent(name)}.${form}`;
}

// The reports listed per page.
export const REPORTS_PER_PAGE = 20;

// One page of the list as the server answers it; `total` counts every report.
export interface ReportListPage {
  reports: ReportListEntry[];
  total?: number;
}

export function reportListUrl(page: number, limit = REPORTS_PER_PAGE): string {
  return `api/reports?page=${page}&limit=${limit}`;
}

// How many pages `total` reports fill (at least one, the empty list's).
export function pageCount(total: number, limit = REPORTS_PER_PAGE): number {
  return Math.max(1, Math.ceil(total / limit));
}

// What the server answers to a delete: the report and the files that went with it.
export interface DeletedReport {
  deleted: string;
  files: string[];
}
