#include "sim/model/inventory_generator.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace gemsight::sim {
namespace {

using testing::shared_data;

TEST(InventoryGenerator, SameSeedSameInventoryOtherSeedOtherInventory) {
    InventoryOptions options;
    options.count = 200;
    options.seed = 42;
    const auto first = generate_inventory(*shared_data(), options);
    EXPECT_EQ(first, generate_inventory(*shared_data(), options));
    options.seed = 43;
    EXPECT_NE(first, generate_inventory(*shared_data(), options));
    options.count = 0;
    EXPECT_TRUE(generate_inventory(*shared_data(), options).empty());
    options.count = -1;
    EXPECT_THROW((void)generate_inventory(*shared_data(), options), std::invalid_argument);
}

TEST(InventoryGenerator, DistributionLooksLikeAPlayersInventory) {
    InventoryOptions options;
    options.count = 3000;
    options.seed = 9;
    const auto inventory = generate_inventory(*shared_data(), options);
    const auto& data = *shared_data();

    int five = 0, four = 0, lower = 0, fitting = 0, empty_rows = 0, locked = 0, deprecated = 0;
    for (const auto& essence : inventory) {
        five += essence.rarity == 5;
        four += essence.rarity == 4;
        lower += essence.rarity < 4;
        locked += essence.locked;
        deprecated += essence.deprecated;
        fitting += std::any_of(data.weapons().begin(), data.weapons().end(),
                               [&](const SimWeapon& weapon) { return weapon.stats == essence.stats; });
        for (std::size_t row = 0; row < 3; ++row) {
            // A level shows exactly where a stat does; the skill row tops out lower.
            ASSERT_EQ(essence.stats[row].has_value(), essence.levels[row].has_value());
            if (essence.levels[row]) {
                EXPECT_GE(*essence.levels[row], 1);
                EXPECT_LE(*essence.levels[row], row == 2 ? max_skill_level : max_level);
            } else {
                ++empty_rows;
            }
            if (essence.stats[row]) {
                EXPECT_NE(data.find_stat(*essence.stats[row]), nullptr) << *essence.stats[row];
            }
        }
    }
    const double n = static_cast<double>(inventory.size());
    EXPECT_GT(five / n, 0.65);
    EXPECT_GT(four / n, 0.08);
    EXPECT_GT(lower / n, 0.03);
    EXPECT_GT(fitting / n, 0.45);
    EXPECT_LT(fitting / n, 0.8);
    EXPECT_GT(empty_rows, 0);
    EXPECT_GT(locked / n, 0.2);
    EXPECT_LT(locked / n, 0.4);
    EXPECT_GT(deprecated / n, 0.1);
    EXPECT_LT(deprecated / n, 0.3);
}

TEST(InventoryGenerator, RowsFollowTheStatKinds) {
    InventoryOptions options;
    options.count = 500;
    options.weapon_fit_share = 0.0;
    const auto inventory = generate_inventory(*shared_data(), options);
    const StatKind expected[3] = {StatKind::attribute, StatKind::secondary, StatKind::skill};
    for (const auto& essence : inventory) {
        for (std::size_t row = 0; row < 3; ++row) {
            if (essence.stats[row]) {
                EXPECT_EQ(shared_data()->find_stat(*essence.stats[row])->kind, expected[row]);
            }
        }
    }
}

} // namespace
} // namespace gemsight::sim
