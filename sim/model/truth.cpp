// Truth JSON for one rendered frame.
#include "sim/model/truth.hpp"

namespace gemsight::sim {

nlohmann::ordered_json essence_to_json(const Essence& essence) {
    nlohmann::ordered_json stats = nlohmann::ordered_json::array();
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < 3; ++row) {
        stats.push_back(essence.stats[row] ? nlohmann::ordered_json(*essence.stats[row]) : nullptr);
        levels.push_back(essence.levels[row] ? nlohmann::ordered_json(*essence.levels[row]) : nullptr);
    }
    nlohmann::ordered_json json;
    json["stats"] = std::move(stats);
    json["levels"] = std::move(levels);
    json["rarity"] = rarity_label(essence.rarity);
    json["locked"] = essence.locked;
    json["deprecated"] = essence.deprecated;
    return json;
}

nlohmann::ordered_json claim_to_json(const DeliveryClaim& claim) {
    nlohmann::ordered_json rewards = nlohmann::ordered_json::array();
    for (const auto reward : claim.claimed.rewards) {
        rewards.push_back(to_string(reward));
    }
    nlohmann::ordered_json json;
    json["job"] = claim.job;
    json["name"] = claim.claimed.name;
    json["rewards"] = std::move(rewards);
    json["refresh_count"] = claim.refresh_count;
    json["carried_ticket"] = claim.carried_ticket;
    return json;
}

nlohmann::ordered_json game_truth(const NorvaneGame& game, core::Size window_size) {
    const GameLayout layout(window_size);
    nlohmann::ordered_json truth;
    truth["screen"] = to_string(game.screen());
    truth["resolution"] = {window_size.width, window_size.height};
    truth["selected_index"] = game.selected() ? nlohmann::ordered_json(*game.selected()) : nullptr;
    truth["selected"] =
        game.selected_essence() != nullptr ? essence_to_json(*game.selected_essence()) : nullptr;
    truth["grid"] = {{"columns", layout.columns()},
                     {"rows", layout.rows()},
                     {"scroll_rows", std::min(game.scroll_rows(), game.max_scroll_rows(layout))},
                     {"at_bottom", game.at_bottom(layout)}};
    nlohmann::ordered_json inventory = nlohmann::ordered_json::array();
    for (const auto& essence : game.inventory()) {
        inventory.push_back(essence_to_json(essence));
    }
    truth["inventory"] = std::move(inventory);
    nlohmann::ordered_json jobs = nlohmann::ordered_json::array();
    for (const auto& job : game.delivery().jobs()) {
        nlohmann::ordered_json rewards = nlohmann::ordered_json::array();
        for (const auto reward : job.rewards) {
            rewards.push_back(to_string(reward));
        }
        jobs.push_back({{"name", job.name}, {"rewards", std::move(rewards)}});
    }
    truth["delivery"] = {{"refresh_count", game.delivery().refresh_count()},
                         {"has_ticket", game.delivery().has_ticket()},
                         {"jobs", std::move(jobs)}};
    if (!game.claims().empty()) {
        // Only once a job was taken, so the truth of a game without claims reads as it always did.
        nlohmann::ordered_json claims = nlohmann::ordered_json::array();
        for (const auto& claim : game.claims()) {
            claims.push_back(claim_to_json(claim));
        }
        truth["delivery"]["claims"] = std::move(claims);
    }
    return truth;
}

} // namespace gemsight::sim
