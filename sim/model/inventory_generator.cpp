// Seeded inventory generation: weapon-fitting triples, random triples, levels, rarity and marks.
#include "sim/model/inventory_generator.hpp"

#include "sim/model/seeded_random.hpp"

#include <stdexcept>

namespace gemsight::sim {
namespace {

const SimStat* pick(SeededRandom& random, const std::vector<const SimStat*>& pool,
                    const std::vector<SimStat>& fallback) {
    if (!pool.empty()) {
        return pool[static_cast<std::size_t>(random.below(static_cast<int>(pool.size())))];
    }
    return &fallback[static_cast<std::size_t>(random.below(static_cast<int>(fallback.size())))];
}

int pick_rarity(SeededRandom& random) {
    const double roll = random.unit();
    if (roll < 0.75) {
        return 5;
    }
    if (roll < 0.92) {
        return 4;
    }
    return random.between(1, 3);
}

// Mixed into the seed so the unknown stats never replay the inventory's own draws.
constexpr std::uint64_t unknown_stat_salt = 0x3C6EF372FE94F82BULL;

// Puts an unknown stat into one row of the essence, with a level that fits the row.
void add_unknown_stat(SeededRandom& random, Essence& essence) {
    const auto& names = unknown_stat_names();
    const auto row = static_cast<std::size_t>(random.below(3));
    essence.stats[row] = names[static_cast<std::size_t>(random.below(static_cast<int>(names.size())))];
    essence.levels[row] = random.between(1, row == 2 ? max_skill_level : max_level);
}

} // namespace

const std::vector<std::string>& unknown_stat_names() {
    static const std::vector<std::string> names{"潮汐共鸣", "星辉低鸣", "裂隙之力", "晨曦庇护", "虚空低语"};
    return names;
}

std::vector<Essence> generate_inventory(const SimGameData& data, const InventoryOptions& options) {
    if (options.count < 0) {
        throw std::invalid_argument("essence count must not be negative");
    }
    if (!(options.unknown_stat_share >= 0.0 && options.unknown_stat_share <= 1.0)) {
        throw std::invalid_argument("unknown-stat share must be between 0 and 1");
    }
    SeededRandom random(options.seed);
    SeededRandom unknown_random(options.seed ^ unknown_stat_salt);
    const auto attributes = data.stats_of(StatKind::attribute);
    const auto secondaries = data.stats_of(StatKind::secondary);
    const auto skills = data.stats_of(StatKind::skill);

    std::vector<Essence> inventory;
    inventory.reserve(static_cast<std::size_t>(options.count));
    for (int i = 0; i < options.count; ++i) {
        Essence essence;
        if (!data.weapons().empty() && random.chance(options.weapon_fit_share)) {
            const auto& weapon = data.weapons()[static_cast<std::size_t>(
                random.below(static_cast<int>(data.weapons().size())))];
            essence.stats = weapon.stats;
        } else {
            essence.stats[0] = pick(random, attributes, data.stats())->id;
            if (!random.chance(0.15)) {
                essence.stats[1] = pick(random, secondaries, data.stats())->id;
            }
            if (!random.chance(0.05)) {
                essence.stats[2] = pick(random, skills, data.stats())->id;
            }
        }
        for (std::size_t row = 0; row < 3; ++row) {
            if (essence.stats[row]) {
                essence.levels[row] = random.between(1, row == 2 ? max_skill_level : max_level);
            }
        }
        essence.rarity = pick_rarity(random);
        essence.locked = random.chance(options.locked_share);
        essence.deprecated = random.chance(options.deprecated_share);
        if (options.unknown_stat_share > 0.0 && unknown_random.chance(options.unknown_stat_share)) {
            add_unknown_stat(unknown_random, essence);
        }
        inventory.push_back(std::move(essence));
    }
    return inventory;
}

} // namespace gemsight::sim
