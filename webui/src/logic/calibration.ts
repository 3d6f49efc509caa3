// The calibration task as the server reports it, the calls that start it, read it and correct its
// stat names, and the page's own bookkeeping: which step the run is at and what the player changed.
import { get, post } from "../api/http";

export interface GroupVerification {
  verified: boolean;
  min_own_score: number;
  min_margin: number;
  crops_read_right: number;
}

export interface CalibrationGroup {
  // The look-alike cluster whose crop stands for the group; null only from an older server.
  crop_id: number | null;
  look_ids?: number[];
  stat_id: string | null;
  stat_name: string | null;
  text_read: string;
  confidence: number;
  votes: number;
  crops: number;
  looks: number;
  corrected?: boolean;
  verification: GroupVerification;
  // Why the group is not used, in the server's words ("unknown stat '…' — the game may have been updated").
  message?: string;
}

export interface CalibrationResult {
  screen: string;
  completed: boolean;
  scene_cut: boolean;
  buttons: {
    asked: boolean;
    calibrated: { button: string; began_on: boolean }[];
    clicks: number;
    essence_as_it_began: boolean | null;
  };
  essences_walked: number;
  stat_crops: number;
  groups: CalibrationGroup[];
  not_seen_yet: string[];
  templates: { name: string; source: string }[];
  profile: string | null;
  problems: string[];
  seconds: number;
}

export interface RelabelAnswer {
  saved: boolean;
  not_saved_because: string | null;
  result: CalibrationResult;
}

export interface Correction {
  crop_id: number;
  stat_id: string | null;
}

export const startCalibration = (clickButtons: boolean, profileName: string | null) =>
  post<null>("/api/start_calibration", { click_buttons: clickButtons, profile_name: profileName });
export const fetchCalibrationResult = () => get<CalibrationResult | null>("/api/calibration_result");
export const stopCalibration = () => post<unknown>("/api/stop_task", { task_type: "calibration" });
export const relabel = (labels: Correction[], saveUnverified: boolean) =>
  post<RelabelAnswer>("/api/calibration_labels", { labels, save_unverified: saveUnverified });

// The crop's picture; `stamp` changes whenever the result does, so a new run's crop is fetched anew.
export function cropUrl(cropId: number, stamp: string): string {
  return `/api/calibration_crop/${cropId}?v=${encodeURIComponent(stamp)}`;
}

// A group's looks: every cluster joined under its label, its crop_id first.
export function looksOf(group: CalibrationGroup): number[] {
  if (group.look_ids && group.look_ids.length > 0) return group.look_ids;
  return group.crop_id === null ? [] : [group.crop_id];
}

// The step the run is at, from what the result shows so far.
export type CalibrationStep = "scene" | "buttons" | "stats" | "verify" | "done";

export function currentStep(result: CalibrationResult | null, running: boolean): CalibrationStep {
  if (result === null) return "scene";
  if (result.completed) return "done";
  if (!result.scene_cut) return "scene";
  if (result.buttons.asked && result.buttons.calibrated.length === 0 && result.essences_walked === 0) return "buttons";
  if (running && result.groups.length > 0) return "verify";
  return "stats";
}

// The player's choices per group (keyed by crop_id; "" sets a group aside), turned into one
// correction per look for the groups whose choice differs from what the server has.
export function correctionsFrom(groups: CalibrationGroup[], chosen: Record<number, string>): Correction[] {
  const corrections: Correction[] = [];
  for (const group of groups) {
    const picked = group.crop_id === null ? undefined : chosen[group.crop_id];
    if (picked === undefined) continue;
    const choice = picked === "" ? null : picked;
    if (choice === group.stat_id) continue;
    for (const look of looksOf(group)) corrections.push({ crop_id: look, stat_id: choice });
  }
  return corrections;
}

// Named groups that failed verification: a profile saved with them left out keeps their shipped templates.
export function failingGroups(groups: CalibrationGroup[]): CalibrationGroup[] {
  return groups.filter((group) => group.stat_id !== null && !group.verification.verified);
}

export function confidencePercent(confidence: number): string {
  return `${Math.round(Math.max(0, Math.min(1, confidence)) * 100)}%`;
}
