// Loads the stat and weapon files with nlohmann-json, in file order.
#include "sim/model/sim_game_data.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

namespace gemsight::sim {
namespace {

nlohmann::ordered_json read_json(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path.string());
    }
    try {
        return nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("cannot parse " + path.string() + ": " + e.what());
    }
}

StatKind parse_kind(const std::string& type) {
    if (type == "ATTRIBUTE") {
        return StatKind::attribute;
    }
    if (type == "SECONDARY") {
        return StatKind::secondary;
    }
    if (type == "SKILL") {
        return StatKind::skill;
    }
    return StatKind::other;
}

std::optional<std::string> optional_string(const nlohmann::ordered_json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    return value.get<std::string>();
}

} // namespace

SimGameData::SimGameData(std::vector<SimStat> stats, std::vector<SimWeapon> weapons)
    : stats_(std::move(stats)), weapons_(std::move(weapons)) {}

SimGameData SimGameData::load(const std::filesystem::path& data_dir) {
    std::vector<SimStat> stats;
    const auto stat_path = data_dir / "EssenceStat.json";
    const auto stat_json = read_json(stat_path);
    try {
        for (const auto& [key, value] : stat_json.items()) {
            stats.push_back(
                {key, value.at("name").get<std::string>(), parse_kind(value.at("type").get<std::string>())});
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("bad stat record in " + stat_path.string() + ": " + e.what());
    }

    std::vector<SimWeapon> weapons;
    const auto weapon_path = data_dir / "Weapon.json";
    const auto weapon_json = read_json(weapon_path);
    try {
        for (const auto& [key, value] : weapon_json.items()) {
            weapons.push_back({key,
                               value.at("name").get<std::string>(),
                               value.at("weapon_type").get<std::string>(),
                               {optional_string(value.at("stat1_id")), optional_string(value.at("stat2_id")),
                                optional_string(value.at("stat3_id"))}});
        }
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("bad weapon record in " + weapon_path.string() + ": " + e.what());
    }
    if (stats.empty()) {
        throw std::runtime_error(stat_path.string() + " lists no stats");
    }
    return SimGameData(std::move(stats), std::move(weapons));
}

const SimStat* SimGameData::find_stat(const std::string& id) const {
    for (const auto& stat : stats_) {
        if (stat.id == id) {
            return &stat;
        }
    }
    return nullptr;
}

std::vector<const SimStat*> SimGameData::stats_of(StatKind kind) const {
    std::vector<const SimStat*> result;
    for (const auto& stat : stats_) {
        if (stat.kind == kind) {
            result.push_back(&stat);
        }
    }
    return result;
}

} // namespace gemsight::sim
