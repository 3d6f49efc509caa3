// Template profiles as the server lists them, and the calls that manage them. Import sends the zip
// file itself as the body; export is a plain link the browser downloads.
import { ApiError, del, get, post } from "../api/http";
import { classifyRefusal, type Refusal } from "./refusal";

export interface ProfileTemplate {
  name: string;
  source: string;
}

export interface TemplateProfile {
  name: string;
  created_at: string;
  client_width: number;
  client_height: number;
  screens: string[];
  templates: ProfileTemplate[];
  active: boolean;
}

export interface ProfileList {
  active: string | null;
  profiles: TemplateProfile[];
}

const base = "/api/profiles";

export function profilePath(name: string): string {
  return `${base}/${encodeURIComponent(name)}`;
}

export function exportUrl(name: string): string {
  return `${profilePath(name)}/export`;
}

export const listProfiles = () => get<ProfileList>(base);
export const activateProfile = (name: string) => post<ProfileList>(`${profilePath(name)}/activate`);
export const useShippedTemplates = () => post<ProfileList>(`${base}/deactivate`);
export const deleteProfile = (name: string) => del<ProfileList>(profilePath(name));

// Why an import failed: a 400 is the archive itself refused (a name, a path, a file or an image the
// server will not take), shown with the server's reason; anything else as any refusal.
export function importRefusal(error: unknown): Refusal {
  if (error instanceof ApiError && error.status === 400) {
    return { kind: "archiveRefused", detail: classifyRefusal(error.status, error.detail).detail };
  }
  return error instanceof ApiError ? classifyRefusal(error.status, error.detail) : classifyRefusal(0, String(error));
}

// Sends the archive as it is; the server checks all of it and answers 400 with the reason otherwise.
export async function importProfile(file: Blob, replace: boolean): Promise<TemplateProfile> {
  let response: Response;
  try {
    response = await fetch(`${base}/import${replace ? "?replace=true" : ""}`, {
      method: "POST",
      headers: { "Content-Type": "application/zip" },
      body: file,
      cache: "no-store",
    });
  } catch (error) {
    throw new ApiError(0, null, error instanceof Error ? error.message : String(error));
  }
  const text = await response.text();
  let payload: unknown = text;
  try {
    payload = text === "" ? null : JSON.parse(text);
  } catch {
    // A plain-text answer (a refusal before the route) stays text.
  }
  if (!response.ok) {
    const detail = payload !== null && typeof payload === "object" && "detail" in payload ? (payload as { detail: unknown }).detail : payload;
    throw new ApiError(response.status, detail, typeof detail === "string" ? detail : `HTTP ${response.status}`);
  }
  return payload as TemplateProfile;
}
