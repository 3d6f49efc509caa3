// gemsight-datagen: writes the Norvane data files and draws their icons, byte-for-byte reproducibly.
//
//   gemsight-datagen <resources-dir>     writes data/v2/*.json and the icons under assets/
#include "catalogue.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using gemsight::datagen::WeaponEntry;
using nlohmann::ordered_json;

namespace {

constexpr int kIconSize = 64;
const fs::path kItemIconDir = "assets/beyond/dynamicassets/gameplay/ui/sprites/itemicon";
const fs::path kGroupIconDir = "assets/beyond/dynamicassets/gameplay/ui/sprites/wiki/groupicon";

ordered_json optional_text(const std::optional<std::string>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

void write_json(const fs::path& file, const ordered_json& document) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << document.dump(4) << '\n';
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void write_data_files(const fs::path& data_dir) {
    using namespace gemsight::datagen;
    fs::create_directories(data_dir);

    ordered_json weapons = ordered_json::object();
    for (const auto& w : catalogue_weapons()) {
        weapons[w.weapon_id] = ordered_json{{"weapon_id", w.weapon_id},
                                            {"name", w.name},
                                            {"weapon_type", w.weapon_type},
                                            {"rarity", w.rarity},
                                            {"icon_id", weapon_icon_id(w)},
                                            {"stat1_id", optional_text(w.stat1_id)},
                                            {"stat2_id", optional_text(w.stat2_id)},
                                            {"stat3_id", optional_text(w.stat3_id)}};
    }
    write_json(data_dir / "Weapon.json", weapons);

    ordered_json stats = ordered_json::object();
    for (const auto& s : catalogue_stats()) {
        stats[s.stat_id] = ordered_json{{"stat_id", s.stat_id}, {"name", s.name}, {"type", s.type}};
    }
    write_json(data_dir / "EssenceStat.json", stats);

    ordered_json types = ordered_json::object();
    for (const auto& t : catalogue_weapon_types()) {
        types[t.weapon_type_id] = ordered_json{{"weapon_type_id", t.weapon_type_id},
                                               {"wiki_group_id", t.wiki_group_id},
                                               {"name", t.name},
                                               {"icon_id", t.icon_id},
                                               {"sort_order", t.sort_order}};
    }
    write_json(data_dir / "WeaponType.json", types);

    ordered_json colors = ordered_json::object();
    for (const auto& c : catalogue_rarity_colors()) {
        colors[std::to_string(c.rarity)] = ordered_json{{"rarity", c.rarity}, {"color", c.color}};
    }
    write_json(data_dir / "RarityColor.json", colors);
}

cv::Scalar hex_to_bgr(const std::string& hex) {
    unsigned rgb = 0;
    if (hex.size() != 7 || std::sscanf(hex.c_str() + 1, "%6x", &rgb) != 1) {
        throw std::runtime_error("bad colour " + hex);
    }
    return {static_cast<double>(rgb & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
            static_cast<double>((rgb >> 16) & 0xFF)};
}

// One silhouette per weapon type, drawn in a 64-pixel square.
void draw_type_glyph(cv::Mat& icon, const std::string& type, const cv::Scalar& ink) {
    const int aa = cv::LINE_AA;
    if (type == "SWORD") {
        cv::line(icon, {18, 46}, {46, 14}, ink, 4, aa);
        cv::line(icon, {16, 36}, {28, 48}, ink, 3, aa);
        cv::line(icon, {18, 46}, {12, 52}, ink, 3, aa);
    } else if (type == "CLAYM") {
        cv::line(icon, {20, 44}, {46, 14}, ink, 9, aa);
        cv::line(icon, {14, 36}, {28, 50}, ink, 4, aa);
        cv::line(icon, {20, 44}, {12, 53}, ink, 4, aa);
    } else if (type == "LANCE") {
        cv::line(icon, {12, 54}, {44, 18}, ink, 3, aa);
        const cv::Point tip[] = {{52, 10}, {40, 16}, {46, 22}};
        cv::fillConvexPoly(icon, tip, 3, ink, aa);
    } else if (type == "PISTOL") {
        cv::rectangle(icon, cv::Point(12, 20), cv::Point(50, 29), ink, cv::FILLED, aa);
        cv::rectangle(icon, cv::Point(14, 29), cv::Point(24, 48), ink, cv::FILLED, aa);
        cv::line(icon, {26, 29}, {30, 36}, ink, 2, aa);
    } else if (type == "WAND") {
        cv::line(icon, {18, 54}, {40, 22}, ink, 3, aa);
        cv::circle(icon, {44, 16}, 8, ink, 2, aa);
        cv::circle(icon, {44, 16}, 3, ink, cv::FILLED, aa);
    } else {
        cv::circle(icon, {32, 32}, 14, ink, 3, aa);
    }
}

// Rarity colour frame, type silhouette, and a row of marks numbering the weapon within its type,
// so that no two item icons are alike.
cv::Mat draw_weapon_icon(const WeaponEntry& weapon, int index_in_type, const cv::Scalar& rarity_bgr) {
    cv::Mat icon(kIconSize, kIconSize, CV_8UC3, rarity_bgr * 0.35);
    cv::rectangle(icon, cv::Point(1, 1), cv::Point(kIconSize - 2, kIconSize - 2), rarity_bgr, 2);
    draw_type_glyph(icon, weapon.weapon_type, cv::Scalar(235, 235, 235));
    for (int bit = 0; bit < 4; ++bit) {
        const cv::Point centre(40 + bit * 6, 56);
        const bool on = ((index_in_type + 1) >> bit) & 1;
        cv::circle(icon, centre, 2, on ? rarity_bgr : cv::Scalar(70, 70, 70), cv::FILLED);
    }
    for (int star = 0; star < weapon.rarity; ++star) {
        cv::rectangle(icon, cv::Rect(5 + star * 5, 5, 3, 3), rarity_bgr, cv::FILLED);
    }
    return icon;
}

void write_png(const fs::path& file, const cv::Mat& image) {
    const std::vector<int> params = {cv::IMWRITE_PNG_COMPRESSION, 9};
    if (!cv::imwrite(file.string(), image, params)) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void write_icons(const fs::path& resources) {
    using namespace gemsight::datagen;
    fs::create_directories(resources / kItemIconDir);
    fs::create_directories(resources / kGroupIconDir);

    std::map<int, cv::Scalar> rarity_colors;
    for (const auto& c : catalogue_rarity_colors()) {
        rarity_colors[c.rarity] = hex_to_bgr(c.color);
    }
    std::map<std::string, int> seen_per_type;
    for (const auto& weapon : catalogue_weapons()) {
        const int index = seen_per_type[weapon.weapon_type]++;
        const cv::Mat icon = draw_weapon_icon(weapon, index, rarity_colors.at(weapon.rarity));
        write_png(resources / kItemIconDir / (weapon_icon_id(weapon) + ".png"), icon);
    }

    const cv::Scalar accents[] = {
        {80, 180, 240}, {60, 90, 220}, {200, 160, 60}, {90, 200, 120}, {220, 110, 190}};
    int index = 0;
    for (const auto& type : catalogue_weapon_types()) {
        const cv::Scalar& accent = accents[index++ % 5];
        cv::Mat icon(kIconSize, kIconSize, CV_8UC3, cv::Scalar(48, 40, 36));
        cv::circle(icon, {32, 32}, 29, accent, 2, cv::LINE_AA);
        draw_type_glyph(icon, type.weapon_type_id, accent);
        write_png(resources / kGroupIconDir / (type.icon_id + ".png"), icon);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gemsight-datagen <resources-dir>\n";
        return 2;
    }
    try {
        const fs::path resources = argv[1];
        write_data_files(resources / "data" / "v2");
        write_icons(resources);
    } catch (const std::exception& e) {
        std::cerr << "gemsight-datagen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
