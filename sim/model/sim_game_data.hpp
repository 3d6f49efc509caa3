// The slice of Norvane's data files that the simulated game needs: stat names and weapon stat triples.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gemsight::sim {

using StatTriple = std::array<std::optional<std::string>, 3>;

enum class StatKind { attribute, secondary, skill, other };

struct SimStat {
    std::string id;
    std::string name;
    StatKind kind = StatKind::other;
};

struct SimWeapon {
    std::string id;
    std::string name;
    std::string weapon_type;
    StatTriple stats; // attribute, secondary, skill; the secondary may be absent
};

class SimGameData {
public:
    SimGameData(std::vector<SimStat> stats, std::vector<SimWeapon> weapons);

    // Reads EssenceStat.json and Weapon.json from `data_dir`, keeping file order.
    // Throws std::runtime_error naming the file when one is missing or malformed.
    static SimGameData load(const std::filesystem::path& data_dir);

    [[nodiscard]] const std::vector<SimStat>& stats() const { return stats_; }
    [[nodiscard]] const std::vector<SimWeapon>& weapons() const { return weapons_; }
    [[nodiscard]] const SimStat* find_stat(const std::string& id) const;
    // Stats of one kind, in file order.
    [[nodiscard]] std::vector<const SimStat*> stats_of(StatKind kind) const;

private:
    std::vector<SimStat> stats_;
    std::vector<SimWeapon> weapons_;
};

} // namespace gemsight::sim
