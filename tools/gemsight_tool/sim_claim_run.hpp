// One delivery-claimer run against the simulated game, and what the game itself saw of it: the job
// it took (from its own list, never from what Gemsight read) and its list at the end. Shared by the
// sim-claim command and its tests.
#pragma once

#include "gemsight_tool/sim_session.hpp"
#include "sim/model/truth.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <utility>

namespace gemsight::tool {

// The game's own record of the claim: "claimed" (the first job it saw taken, null when no job row was
// clicked), "claimed_wanted" (whether that job carried the dispatch ticket), "claim_count", and
// "board" (its list at the end: refresh count, whether and where the ticket is).
[[nodiscard]] inline nlohmann::ordered_json claim_outcome(sim::HostedNorvane& game) {
    const auto [claims, board] =
        game.with_game([](sim::NorvaneGame& g) { return std::pair(g.claims(), g.delivery()); });
    nlohmann::ordered_json out;
    out["claimed"] = claims.empty() ? nlohmann::ordered_json(nullptr) : sim::claim_to_json(claims.front());
    out["claimed_wanted"] = !claims.empty() && claims.front().carried_ticket;
    out["claim_count"] = claims.size();
    nlohmann::ordered_json ticket_job = nullptr;
    for (std::size_t job = 0; job < board.jobs().size(); ++job) {
        const auto& rewards = board.jobs()[job].rewards;
        if (std::find(rewards.begin(), rewards.end(), sim::Reward::dispatch_ticket) != rewards.end()) {
            ticket_job = job;
            break;
        }
    }
    out["board"] = {{"refresh_count", board.refresh_count()},
                    {"has_ticket", board.has_ticket()},
                    {"ticket_job", ticket_job}};
    return out;
}

// Runs the claimer to its end and returns the command's JSON: "refreshes", "found" (the claimer
// announced the ticket), the claim_outcome fields, "virtual_seconds" and the run's "log".
[[nodiscard]] inline nlohmann::ordered_json run_sim_claim(SimSession& session) {
    ScopedLogCapture capture;
    auto audio = std::make_shared<services::NullAudioService>();
    core::StopEvent stop_event;
    session.claimer_engine(audio)->execute(stop_event);

    nlohmann::ordered_json out;
    out["refreshes"] =
        session.game().with_game([](sim::NorvaneGame& g) { return g.delivery().refresh_count(); });
    out["found"] = audio->enable_count() > 0;
    const nlohmann::ordered_json outcome = claim_outcome(session.game());
    for (auto it = outcome.begin(); it != outcome.end(); ++it) {
        out[it.key()] = it.value();
    }
    out["virtual_seconds"] = session.virtual_seconds();
    out["log"] = capture.log().texts();
    return out;
}

} // namespace gemsight::tool
