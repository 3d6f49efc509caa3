// The pages, chosen by the location's hash (#/log), so reloads and links keep the page and the
// server needs no routes of its own.
import { ref } from "vue";

export const PAGES = ["dashboard", "log", "settings", "screenshots", "reports", "calibration"] as const;
export type Page = (typeof PAGES)[number];

export function pageFromHash(hash: string): Page {
  const name = hash.replace(/^#\/?/, "");
  return (PAGES as readonly string[]).includes(name) ? (name as Page) : "dashboard";
}

export const currentPage = ref<Page>(pageFromHash(location.hash));

window.addEventListener("hashchange", () => {
  currentPage.value = pageFromHash(location.hash);
});

export function navigate(page: Page): void {
  location.hash = `#/${page}`;
}
