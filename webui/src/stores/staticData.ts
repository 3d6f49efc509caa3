// The game's catalogue (weapons, weapon types, stats, rarity colours), loaded once per page.
import { computed, reactive } from "vue";
import { get } from "../api/http";
import type { StatInfo, WeaponInfo, WeaponTypeInfo } from "../api/types";

interface StaticDataState {
  weapons: WeaponInfo[];
  weaponTypes: WeaponTypeInfo[];
  stats: StatInfo[];
  rarityColors: Record<string, string>;
  loaded: boolean;
  error: unknown;
}

export const staticData = reactive<StaticDataState>({
  weapons: [],
  weaponTypes: [],
  stats: [],
  rarityColors: {},
  loaded: false,
  error: null,
});

let loading: Promise<void> | null = null;

export function loadStaticData(): Promise<void> {
  loading ??= (async () => {
    try {
      const [weapons, types, stats, colors] = await Promise.all([
        get<{ weapons: WeaponInfo[] }>("api/static/weapons"),
        get<{ weaponTypes: WeaponTypeInfo[] }>("api/static/weapon_types"),
        get<{ items: StatInfo[] }>("api/static/essences"),
        get<{ colors: Record<string, string> }>("api/static/rarity_colors"),
      ]);
      staticData.weapons = weapons.weapons;
      staticData.weaponTypes = types.weaponTypes;
      staticData.stats = stats.items;
      staticData.rarityColors = colors.colors;
      staticData.loaded = true;
      staticData.error = null;
    } catch (error) {
      staticData.error = error;
      loading = null; // let the next page visit try again
    }
  })();
  return loading;
}

export const weaponsById = computed(() => new Map(staticData.weapons.map((w) => [w.id, w])));
export const statsById = computed(() => new Map(staticData.stats.map((s) => [s.id, s])));

export function statName(id: string | null): string | null {
  if (id === null) return null;
  return statsById.value.get(id)?.name ?? id;
}

// The rarity's colour from the game data, or a neutral grey.
export function rarityColor(rarity: number | string | null | undefined): string {
  if (rarity === null || rarity === undefined) return "#9e9e9e";
  return staticData.rarityColors[String(rarity)] ?? "#9e9e9e";
}
