// The invented Norvane catalogue. Stat names deliberately share leading characters in pairs
// ("攻击提升" / "攻击提升·强", "追击" / "追击连锁") so that recognition has to tell them apart.
#include "catalogue.hpp"

namespace gemsight::datagen {

const std::vector<StatEntry>& catalogue_stats() {
    static const std::vector<StatEntry> stats = {
        {"attr_vigor", "体魄提升", "ATTRIBUTE"},
        {"attr_finesse", "灵巧提升", "ATTRIBUTE"},
        {"attr_wit", "睿智提升", "ATTRIBUTE"},
        {"attr_spirit", "心神提升", "ATTRIBUTE"},
        {"attr_all", "全能力提升", "ATTRIBUTE"},
        {"sec_attack", "攻击提升", "SECONDARY"},
        {"sec_attack_plus", "攻击提升·强", "SECONDARY"},
        {"sec_hp", "生命提升", "SECONDARY"},
        {"sec_hp_regen", "生命回复", "SECONDARY"},
        {"sec_crit", "暴击率提升", "SECONDARY"},
        {"sec_crit_dmg", "暴击伤害提升", "SECONDARY"},
        {"sec_heat", "灼热伤害提升", "SECONDARY"},
        {"sec_frost", "霜寒伤害提升", "SECONDARY"},
        {"sec_energy", "能量效率", "SECONDARY"},
        {"sec_guard", "护盾强度", "SECONDARY"},
        {"skill_pursuit", "追击", "SKILL"},
        {"skill_pursuit_chain", "追击连锁", "SKILL"},
        {"skill_sunder", "破甲", "SKILL"},
        {"skill_sunder_deep", "破甲·裂", "SKILL"},
        {"skill_rally", "鼓舞", "SKILL"},
        {"skill_ambush", "伏击", "SKILL"},
        {"skill_blossom", "绽放", "SKILL"},
        {"skill_echo", "回响", "SKILL"},
        {"skill_echo_twin", "回响·二重", "SKILL"},
        {"skill_tide", "潮涌", "SKILL"},
    };
    return stats;
}

const std::vector<WeaponTypeEntry>& catalogue_weapon_types() {
    static const std::vector<WeaponTypeEntry> types = {
        {"SWORD", "grp_sword", "单手剑", "icon_group_sword", 1},
        {"CLAYM", "grp_claymore", "巨剑", "icon_group_claymore", 2},
        {"LANCE", "grp_lance", "长枪", "icon_group_lance", 3},
        {"PISTOL", "grp_pistol", "手铳", "icon_group_pistol", 4},
        {"WAND", "grp_wand", "法杖", "icon_group_wand", 5},
    };
    return types;
}

const std::vector<WeaponEntry>& catalogue_weapons() {
    // Three pairs share an exact stat triple (sword_04/claym_06, lance_06/pistol_05,
    // pistol_09/wand_08); six weapons carry no secondary stat.
    static const std::vector<WeaponEntry> weapons = {
        {"wpn_sword_01", "晨曦短刃", "SWORD", 3, "attr_vigor", std::nullopt, "skill_pursuit"},
        {"wpn_sword_02", "霜纹剑", "SWORD", 3, "attr_spirit", "sec_attack", "skill_sunder_deep"},
        {"wpn_sword_03", "赤焰之牙", "SWORD", 4, "attr_finesse", "sec_frost", "skill_blossom"},
        {"wpn_sword_04", "岚风", "SWORD", 4, "attr_all", "sec_crit", "skill_tide"},
        {"wpn_sword_05", "银月轻锋", "SWORD", 4, "attr_wit", "sec_attack_plus", "skill_sunder_deep"},
        {"wpn_sword_06", "断罪", "SWORD", 5, "attr_vigor", "sec_energy", "skill_blossom"},
        {"wpn_sword_07", "青鸾", "SWORD", 5, "attr_spirit", "sec_crit_dmg", "skill_tide"},
        {"wpn_sword_08", "苍穹誓约", "SWORD", 5, "attr_finesse", "sec_hp", "skill_sunder"},
        {"wpn_sword_09", "夜行者", "SWORD", 5, "attr_all", "sec_guard", "skill_blossom"},
        {"wpn_sword_10", "琉璃刃", "SWORD", 6, "attr_wit", "sec_heat", "skill_tide"},
        {"wpn_sword_11", "铁律", "SWORD", 6, "attr_vigor", "sec_hp_regen", "skill_sunder"},
        {"wpn_sword_12", "星坠", "SWORD", 6, "attr_spirit", "sec_attack", "skill_ambush"},
        {"wpn_claym_01", "山岳碎击", "CLAYM", 3, "attr_wit", std::nullopt, "skill_blossom"},
        {"wpn_claym_02", "熔铁巨刃", "CLAYM", 3, "attr_vigor", "sec_crit", "skill_tide"},
        {"wpn_claym_03", "黑曜重锋", "CLAYM", 4, "attr_spirit", "sec_attack_plus", "skill_sunder"},
        {"wpn_claym_04", "裂地者", "CLAYM", 4, "attr_finesse", "sec_energy", "skill_ambush"},
        {"wpn_claym_05", "狮心", "CLAYM", 4, "attr_all", std::nullopt, "skill_tide"},
        {"wpn_claym_06", "冰川之怒", "CLAYM", 5, "attr_all", "sec_crit", "skill_tide"},
        {"wpn_claym_07", "远古石刃", "CLAYM", 5, "attr_vigor", "sec_guard", "skill_ambush"},
        {"wpn_claym_08", "暮钟", "CLAYM", 5, "attr_spirit", "sec_heat", "skill_echo_twin"},
        {"wpn_claym_09", "雷鸣裁决", "CLAYM", 5, "attr_finesse", "sec_hp_regen", "skill_sunder"},
        {"wpn_claym_10", "荒原守望", "CLAYM", 6, "attr_all", "sec_attack", "skill_ambush"},
        {"wpn_claym_11", "铸星", "CLAYM", 6, "attr_wit", "sec_frost", "skill_echo_twin"},
        {"wpn_claym_12", "钢铁誓言", "CLAYM", 6, "attr_vigor", "sec_crit", "skill_pursuit_chain"},
        {"wpn_lance_01", "穿云枪", "LANCE", 3, "attr_all", std::nullopt, "skill_sunder"},
        {"wpn_lance_02", "龙脊", "LANCE", 3, "attr_wit", "sec_energy", "skill_ambush"},
        {"wpn_lance_03", "白虹", "LANCE", 4, "attr_vigor", "sec_crit_dmg", "skill_echo_twin"},
        {"wpn_lance_04", "破阵", "LANCE", 4, "attr_spirit", "sec_hp", "skill_pursuit_chain"},
        {"wpn_lance_05", "流星长矛", "LANCE", 4, "attr_finesse", "sec_guard", "skill_ambush"},
        {"wpn_lance_06", "霜牙戟", "LANCE", 5, "attr_all", "sec_heat", "skill_echo_twin"},
        {"wpn_lance_07", "苍狼", "LANCE", 5, "attr_wit", "sec_hp_regen", "skill_pursuit_chain"},
        {"wpn_lance_08", "烈阳之矛", "LANCE", 5, "attr_vigor", "sec_attack", "skill_rally"},
        {"wpn_lance_09", "潮汐", "LANCE", 5, "attr_spirit", "sec_frost", "skill_echo_twin"},
        {"wpn_lance_10", "风暴前锋", "LANCE", 6, "attr_finesse", "sec_crit", "skill_pursuit_chain"},
        {"wpn_lance_11", "赤羽", "LANCE", 6, "attr_all", "sec_attack_plus", "skill_rally"},
        {"wpn_lance_12", "沉渊", "LANCE", 6, "attr_wit", "sec_energy", "skill_echo"},
        {"wpn_pistol_01", "鸣雷", "PISTOL", 3, "attr_finesse", std::nullopt, "skill_echo_twin"},
        {"wpn_pistol_02", "猎隼", "PISTOL", 3, "attr_all", "sec_hp", "skill_pursuit_chain"},
        {"wpn_pistol_03", "灰烬信使", "PISTOL", 4, "attr_wit", "sec_guard", "skill_rally"},
        {"wpn_pistol_04", "双子星", "PISTOL", 4, "attr_vigor", "sec_heat", "skill_echo"},
        {"wpn_pistol_05", "回旋者", "PISTOL", 4, "attr_all", "sec_heat", "skill_echo_twin"},
        {"wpn_pistol_06", "静默", "PISTOL", 5, "attr_finesse", "sec_attack", "skill_rally"},
        {"wpn_pistol_07", "火花", "PISTOL", 5, "attr_all", "sec_frost", "skill_echo"},
        {"wpn_pistol_08", "蓝焰", "PISTOL", 5, "attr_wit", "sec_crit", "skill_pursuit"},
        {"wpn_pistol_09", "夜莺", "PISTOL", 5, "attr_vigor", "sec_attack_plus", "skill_rally"},
        {"wpn_pistol_10", "流光", "PISTOL", 6, "attr_spirit", "sec_energy", "skill_echo"},
        {"wpn_pistol_11", "钟摆", "PISTOL", 6, "attr_finesse", "sec_crit_dmg", "skill_pursuit"},
        {"wpn_pistol_12", "迅影", "PISTOL", 6, "attr_all", "sec_hp", "skill_sunder_deep"},
        {"wpn_wand_01", "星辰低语", "WAND", 3, "attr_spirit", std::nullopt, "skill_rally"},
        {"wpn_wand_02", "翠叶之杖", "WAND", 3, "attr_finesse", "sec_heat", "skill_echo"},
        {"wpn_wand_03", "月华", "WAND", 4, "attr_all", "sec_hp_regen", "skill_pursuit"},
        {"wpn_wand_04", "深海回音", "WAND", 4, "attr_wit", "sec_attack", "skill_sunder_deep"},
        {"wpn_wand_05", "灵魂灯", "WAND", 4, "attr_vigor", std::nullopt, "skill_echo"},
        {"wpn_wand_06", "古树之心", "WAND", 5, "attr_spirit", "sec_crit", "skill_pursuit"},
        {"wpn_wand_07", "光辉权杖", "WAND", 5, "attr_finesse", "sec_attack_plus", "skill_sunder_deep"},
        {"wpn_wand_08", "梦境", "WAND", 5, "attr_vigor", "sec_attack_plus", "skill_rally"},
        {"wpn_wand_09", "雾语", "WAND", 5, "attr_wit", "sec_crit_dmg", "skill_pursuit"},
        {"wpn_wand_10", "虹彩", "WAND", 6, "attr_vigor", "sec_hp", "skill_sunder_deep"},
        {"wpn_wand_11", "晶核", "WAND", 6, "attr_spirit", "sec_guard", "skill_blossom"},
        {"wpn_wand_12", "微光", "WAND", 6, "attr_finesse", "sec_heat", "skill_tide"},
    };
    return weapons;
}

const std::vector<RarityColorEntry>& catalogue_rarity_colors() {
    static const std::vector<RarityColorEntry> colors = {
        {1, "#A3A9B0"}, {2, "#6FBF73"}, {3, "#4C9BE8"}, {4, "#A678E2"}, {5, "#F2B23E"}, {6, "#EE6A4C"},
    };
    return colors;
}

std::string weapon_icon_id(const WeaponEntry& weapon) {
    return "icon_" + weapon.weapon_id;
}

} // namespace gemsight::datagen
