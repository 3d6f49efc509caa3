// The delivery-job list: jobs whose rewards change on every refresh; the dispatch ticket shows up
// after a seeded number of refreshes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gemsight::sim {

enum class Reward { dispatch_ticket, coin, ore, crate, battery };

[[nodiscard]] const char* to_string(Reward reward);

struct DeliveryJob {
    std::string name;
    std::vector<Reward> rewards; // one or two
};

class DeliveryBoard {
public:
    // `ticket_after` < 0 draws the number of refreshes before the ticket appears (1..5) from the seed.
    explicit DeliveryBoard(std::uint64_t seed, int ticket_after = -1, int job_count = 6);

    void refresh();
    [[nodiscard]] int refresh_count() const { return refresh_count_; }
    [[nodiscard]] int ticket_after() const { return ticket_after_; }
    [[nodiscard]] const std::vector<DeliveryJob>& jobs() const { return jobs_; }
    [[nodiscard]] bool has_ticket() const;

private:
    void deal();

    std::uint64_t seed_;
    int ticket_after_;
    int job_count_;
    int refresh_count_ = 0;
    std::vector<DeliveryJob> jobs_;
};

} // namespace gemsight::sim
