// Dealing delivery jobs: every refresh draws new rewards from the seed and the refresh count.
#include "sim/model/delivery_board.hpp"

#include "sim/model/seeded_random.hpp"

#include <algorithm>
#include <array>

namespace gemsight::sim {
namespace {

constexpr std::array<const char*, 8> job_names = {"矿石运输", "补给配送", "零件转运", "药剂急送",
                                                  "建材调运", "电池回收", "信件递送", "食材采购"};
constexpr std::array<Reward, 4> ordinary_rewards = {Reward::coin, Reward::ore, Reward::crate,
                                                    Reward::battery};

} // namespace

const char* to_string(Reward reward) {
    switch (reward) {
    case Reward::dispatch_ticket:
        return "dispatch_ticket";
    case Reward::coin:
        return "coin";
    case Reward::ore:
        return "ore";
    case Reward::crate:
        return "crate";
    case Reward::battery:
        return "battery";
    }
    return "unknown";
}

DeliveryBoard::DeliveryBoard(std::uint64_t seed, int ticket_after, int job_count)
    : seed_(seed), ticket_after_(ticket_after), job_count_(std::max(1, job_count)) {
    if (ticket_after_ < 0) {
        SeededRandom random(seed ^ 0x7469636B6574ULL);
        ticket_after_ = random.between(1, 5);
    }
    deal();
}

void DeliveryBoard::refresh() {
    ++refresh_count_;
    deal();
}

bool DeliveryBoard::has_ticket() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const DeliveryJob& job) {
        return std::find(job.rewards.begin(), job.rewards.end(), Reward::dispatch_ticket) !=
               job.rewards.end();
    });
}

void DeliveryBoard::deal() {
    SeededRandom random(seed_ * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(refresh_count_) + 1);
    jobs_.clear();
    for (int i = 0; i < job_count_; ++i) {
        DeliveryJob job;
        job.name = job_names[static_cast<std::size_t>(random.below(static_cast<int>(job_names.size())))];
        const int reward_count = random.between(1, 2);
        for (int r = 0; r < reward_count; ++r) {
            job.rewards.push_back(ordinary_rewards[static_cast<std::size_t>(random.below(4))]);
        }
        jobs_.push_back(std::move(job));
    }
    // The ticket is scarce: it appears exactly when its refresh comes, and later only now and then.
    const bool ticket =
        refresh_count_ == ticket_after_ || (refresh_count_ > ticket_after_ && random.chance(0.3));
    if (ticket) {
        auto& job = jobs_[static_cast<std::size_t>(random.below(job_count_))];
        job.rewards[static_cast<std::size_t>(random.below(static_cast<int>(job.rewards.size())))] =
            Reward::dispatch_ticket;
    }
}

} // namespace gemsight::sim
