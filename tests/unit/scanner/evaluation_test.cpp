// Every evaluation outcome with its exact sentence, the high-level walk and the treasure rules.
#include "scanner/evaluation.hpp"

#include "unit/scanner/static_data_fixture.hpp"

#include <gtest/gtest.h>

namespace gemsight::scanner {
namespace {

using core::RarityLabel;
using std::nullopt;

const std::string W1 = "<fg #FF7000><bold>晨星（6★ 单手剑）</></>";
const std::string W2 = "<fg #FFC800><bold>暮光（5★ 法杖）</></>";
const std::string TREASURE = "<green><bold><underline>宝藏</></></>";
const std::string TRASH = "<red><bold><underline>养成材料</></></>";

EssenceData essence(std::array<std::optional<std::string>, 3> stats,
                    std::array<std::optional<int>, 3> levels = {}, RarityLabel rarity = RarityLabel::FIVE) {
    EssenceData data;
    data.stats = std::move(stats);
    data.levels = levels;
    data.rarity = rarity;
    return data;
}

// High-level on, thresholds ATTRIBUTE 3, SECONDARY 5, SKILL 1.
settings::UserSetting high_level_setting() {
    settings::UserSetting setting;
    setting.high_level_treasure_enabled = true;
    setting.high_level_treasure_attribute_threshold = 3;
    setting.high_level_treasure_secondary_threshold = 5;
    setting.high_level_treasure_skill_threshold = 1;
    return setting;
}

class EvaluateEssence : public ::testing::Test {
protected:
    testing::SmallStaticData fixture_;
};

TEST_F(EvaluateEssence, Outcomes) {
    settings::UserSetting defaults;
    settings::UserSetting skip_non_five;
    skip_non_five.non_five_star_behavior = settings::NonFiveStarBehavior::SKIP;
    settings::UserSetting rule_bna = defaults;
    rule_bna.treasure_essence_stats = {{"B", nullopt, "A"}};
    settings::UserSetting w1_blocked;
    w1_blocked.trash_weapon_ids = {"W1"};
    settings::UserSetting both_blocked;
    both_blocked.trash_weapon_ids = {"W2", "W1"};
    settings::UserSetting both_blocked_high = high_level_setting();
    both_blocked_high.trash_weapon_ids = {"W1", "W2"};

    struct Case {
        const char* name;
        EssenceData data;
        settings::UserSetting setting;
        EvaluationResult expected;
    };
    const Case cases[] = {
        {"non-five skipped",
         essence({"A", "B", "C"}, {6, 6, 6}, RarityLabel::FOUR),
         skip_non_five,
         {EssenceQuality::SKIP, "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。", {}, false, false}},
        {"other rarity skipped too",
         essence({"A", "B", "C"}, {}, RarityLabel::OTHER),
         skip_non_five,
         {EssenceQuality::SKIP, "这个基质是<dim>非无瑕基质</>，已根据设置跳过处理。", {}, false, false}},
        {"non-five processed",
         essence({"A", nullopt, "C"}, {}, RarityLabel::FOUR),
         defaults,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE + "，它完美契合武器<fg #FFFFFF><bold>孤影（4★ 单手剑）</></>。",
          {"W3"},
          false,
          false}},
        {"rule in any order, null matches the empty row",
         essence({"A", "B", nullopt}),
         rule_bna,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE + "，因为它符合你设定的宝藏基质条件。",
          {},
          false,
          false}},
        {"rule null does not match a full essence",
         essence({"A", "B", "C"}),
         rule_bna,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE + "，它完美契合武器" + W1 + "、" + W2 + "。",
          {"W1", "W2"},
          false,
          false}},
        {"no weapon",
         essence({"B", "A", "C"}),
         defaults,
         {EssenceQuality::TRASH, "这个基质是" + TRASH + "，它不匹配任何已实装武器。", {}, false, false}},
        {"no weapon but high level",
         essence({"B", "A", "D"}, {1, 1, 1}),
         high_level_setting(),
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE +
              "，因为它有高等级属性词条（含高等级属性词条：迅捷+1）。<dim>（但不匹配任何已实装武器）</>",
          {},
          false,
          true}},
        {"blocked weapon left out",
         essence({"A", "B", "C"}),
         w1_blocked,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE + "，它完美契合武器" + W2 + "。",
          {"W2"},
          false,
          false}},
        {"all blocked",
         essence({"A", "B", "C"}),
         both_blocked,
         {EssenceQuality::TRASH,
          "这个基质虽然匹配武器" + W1 + "、" + W2 + "，但匹配的所有武器均已被用户手动拦截，因此这个基质是" +
              TRASH + "。",
          {"W1", "W2"},
          true,
          false}},
        {"all blocked but high level",
         essence({"A", "B", "C"}, {2, 3, 1}),
         both_blocked_high,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE +
              "，因为它有高等级属性词条（含高等级属性词条：追击+1）。<yellow>即使它匹配的所有武器" + W1 +
              "、" + W2 + "均已被用户手动拦截。</>",
          {"W1", "W2"},
          true,
          true}},
        {"weapon with an unlisted type",
         essence({"D", "B", "C"}),
         defaults,
         {EssenceQuality::TREASURE,
          "这个基质是" + TREASURE + "，它完美契合武器<fg #FFC800><bold>异器（5★ 未知类型）</></>。",
          {"W4"},
          false,
          false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = evaluate_essence(c.data, c.setting, fixture_.data());
        EXPECT_EQ(result.quality, c.expected.quality);
        EXPECT_EQ(result.log_message, c.expected.log_message);
        EXPECT_EQ(result.matched_weapons, c.expected.matched_weapons);
        EXPECT_EQ(result.matched_weapons_all_blocked, c.expected.matched_weapons_all_blocked);
        EXPECT_EQ(result.is_high_level, c.expected.is_high_level);
    }
}

TEST_F(EvaluateEssence, HighLevelWalkFollowsTheStatTypeAndReportsTheFirstHit) {
    struct Case {
        const char* name;
        EssenceData data;
        bool enabled;
        std::string note; // empty: no high-level stat
    };
    const Case cases[] = {
        {"passes A and B, fires on C", essence({"A", "B", "C"}, {2, 3, 1}), true,
         "（含高等级属性词条：追击+1）"},
        {"disabled", essence({"A", "B", "C"}, {2, 3, 1}), false, ""},
        {"first hit only", essence({"A", "B", "C"}, {3, 6, 6}), true, "（含高等级属性词条：力量提升+3）"},
        {"threshold by type, not row", essence({"C", "B", "A"}, {1, 1, 1}), true,
         "（含高等级属性词条：追击+1）"},
        {"absent level skipped", essence({"A", "B", "C"}, {6, 6, nullopt}), true,
         "（含高等级属性词条：力量提升+6）"},
        {"absent levels and unknown types", essence({"X", "B", "C"}, {6, 4, nullopt}), true, ""},
        {"stat missing from the data", essence({"Z", "B", "C"}, {6, 5, nullopt}), true,
         "（含高等级属性词条：攻击提升+5）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings::UserSetting setting = high_level_setting();
        setting.high_level_treasure_enabled = c.enabled;
        setting.treasure_essence_stats = {{c.data.stats[0], c.data.stats[1], c.data.stats[2]}};
        const auto result = evaluate_essence(c.data, setting, fixture_.data());
        EXPECT_EQ(result.quality, EssenceQuality::TREASURE);
        EXPECT_EQ(result.log_message,
                  "这个基质是" + TREASURE + "，因为它符合你设定的宝藏基质条件" + c.note + "。");
        EXPECT_EQ(result.is_high_level, !c.note.empty());
        EXPECT_TRUE(result.matched_weapons.empty());
    }
}

TEST_F(EvaluateEssence, RuleMatchingIsUnorderedAndPerValue) {
    struct Case {
        settings::EssenceStats rule;
        EssenceData data;
        bool matches;
    };
    const Case cases[] = {
        {{"B", nullopt, "A"}, essence({"A", "B", nullopt}), true},
        {{"B", nullopt, "A"}, essence({"A", "B", "C"}), false},
        {{"C", "C", "A"}, essence({"A", "D", "C"}), true}, // the same ID twice needs it only once
        {{"A", "B", "D"}, essence({"A", "B", "C"}), false},
        {{nullopt, nullopt, nullopt}, essence({nullopt, nullopt, nullopt}), true},
    };
    for (const auto& c : cases) {
        settings::UserSetting setting;
        setting.treasure_essence_stats = {c.rule};
        const auto result = evaluate_essence(c.data, setting, fixture_.data());
        EXPECT_EQ(result.log_message.find("宝藏基质条件") != std::string::npos, c.matches);
    }
}

TEST_F(EvaluateEssence, WeaponDescriptionOfAnUnknownWeapon) {
    EXPECT_EQ(describe_weapon("W9", fixture_.data()), "<bold>W9</>");
    EXPECT_EQ(describe_weapon("W1", fixture_.data()), W1);
}

} // namespace
} // namespace gemsight::scanner
