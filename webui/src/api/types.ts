// Shapes of the static data endpoints (/api/static/...), as the server writes them.

export type StatType = "ATTRIBUTE" | "SECONDARY" | "SKILL";

export interface WeaponInfo {
  id: string;
  name: string;
  iconUrl: string;
  rarity: number;
  attributeStatId: string | null;
  secondaryStatId: string | null;
  skillStatId: string | null;
}

export interface WeaponTypeInfo {
  id: string;
  name: string;
  iconUrl: string;
  sortOrder: number;
  weaponIds: string[];
}

export interface StatInfo {
  id: string;
  name: string;
  tagName: string;
  type: StatType;
}

export interface ScreenshotResponse {
  success: boolean;
  message: string;
  file_path: string | null;
  file_name: string | null;
}
