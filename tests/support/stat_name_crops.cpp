// Renders the simulated game's panel per essence and cuts its stat rows as a scan does.
#include "stat_name_crops.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/resolution_profile_factory.hpp"
#include "recognition/ocr/crop_hash.hpp"
#include "sim/model/inventory_generator.hpp"
#include "sim/model/norvane_game.hpp"
#include "sim/render/screen_renderer.hpp"
#include "sim/render/skin.hpp"
#include "window/scaling_image_source.hpp"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>

namespace gemsight::testing {

std::vector<StatNameCrop> cut_stat_name_crops(const StatNameCropOptions& options) {
    const std::filesystem::path data_dir =
        std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources" / "data" / "v2";
    const auto data = std::make_shared<const sim::SimGameData>(sim::SimGameData::load(data_dir));
    sim::InventoryOptions inventory_options;
    inventory_options.count = options.essences;
    inventory_options.seed = options.seed;
    inventory_options.unknown_stat_share = options.unknown_stat_share;
    std::vector<sim::Essence> inventory = sim::generate_inventory(*data, inventory_options);
    sim::NorvaneGame game(data, inventory, sim::DeliveryBoard(options.seed));
    auto renderer = options.skin.empty()
                        ? std::make_unique<sim::ScreenRenderer>()
                        : std::make_unique<sim::ScreenRenderer>(sim::load_skin(options.skin));

    std::vector<StatNameCrop> crops;
    for (std::size_t index = 0; index < inventory.size(); ++index) {
        game.select(static_cast<int>(index));
        auto physical =
            std::make_shared<core::InMemoryImageSource>(renderer->render(game, options.window_size));
        window::ScalingImageSource logical(physical);
        const auto profile =
            layout::build_resolution_profile(logical.logical_size().width, logical.logical_size().height);
        const std::array<core::Region, 3> rows{profile->STATS_0_ROI(), profile->STATS_1_ROI(),
                                               profile->STATS_2_ROI()};
        for (int row = 0; row < 3; ++row) {
            const auto& stat = inventory[index].stats[static_cast<std::size_t>(row)];
            if (!stat) {
                continue;
            }
            const sim::SimStat* known = data->find_stat(*stat);
            crops.push_back({.crop = logical.screenshot(rows[static_cast<std::size_t>(row)]),
                             .truth = known ? known->name : *stat,
                             .known = known != nullptr,
                             .row = row});
        }
    }
    return crops;
}

void LabelTally::add(const std::optional<std::string>& label, const StatNameCrop& crop) {
    if (!label) {
        (crop.known ? unknown : right) += 1;
    } else if (crop.known && *label == crop.truth) {
        ++right;
    } else {
        ++wrong;
    }
}

LabellingFigures measure_labelling(const recognition::ocr::StatNameLabeller& labeller,
                                   const std::vector<StatNameCrop>& crops) {
    namespace ocr = recognition::ocr;
    LabellingFigures figures;
    figures.crops = static_cast<int>(crops.size());
    std::unordered_map<std::uint64_t, ocr::TextMatch> read;
    std::map<std::string, std::vector<ocr::TextMatch>> groups;
    std::map<std::string, const StatNameCrop*> group_crop;
    for (const StatNameCrop& crop : crops) {
        const std::uint64_t key = ocr::crop_hash(crop.crop);
        auto found = read.find(key);
        if (found == read.end()) {
            const auto start = std::chrono::steady_clock::now();
            found = read.emplace(key, labeller.label_crop(crop.crop)).first;
            figures.read_ms_total +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ++figures.distinct;
            figures.per_distinct.add(found->second.stat_name, crop);
            if (found->second.stat_name != (crop.known ? std::optional(crop.truth) : std::nullopt)) {
                figures.mistakes.push_back("crop: " + crop.truth + " -> '" + found->second.text_read + "' (" +
                                           found->second.stat_name.value_or("unknown") + ")");
            }
        }
        figures.per_crop.add(found->second.stat_name, crop);
        groups[crop.truth].push_back(found->second);
        group_crop[crop.truth] = &crop;
    }
    for (const auto& [truth, matches] : groups) {
        const ocr::StatLabel label = labeller.vote(matches);
        figures.per_group.add(label.stat_name, *group_crop[truth]);
        if (label.stat_name != (group_crop[truth]->known ? std::optional(truth) : std::nullopt)) {
            figures.mistakes.push_back("group: " + truth + " -> '" + label.text_read + "' (" +
                                       label.stat_name.value_or("unknown") + ")");
        }
    }
    return figures;
}

} // namespace gemsight::testing
