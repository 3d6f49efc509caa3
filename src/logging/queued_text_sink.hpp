// A sink that hands its formatted records to a writer thread of its own through a bounded queue, so
// an output that blocks (a Windows console while the player selects text in it) never holds up a
// thread that logs.
#pragma once

#include "logging/sinks.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gemsight::logging {

class QueuedTextSink : public FormattingSink {
public:
    // Receives each text on the writer thread, in order; it may block as long as it likes.
    using Output = std::function<void(std::string_view text)>;

    // At most `capacity` records wait for the output. A record that finds the queue full is dropped
    // and counted; the count goes out as one line ("… 12 lines dropped …") ahead of the next record
    // that finds room, or at the drain.
    QueuedTextSink(Output output, std::string format, bool colors, std::size_t capacity = DEFAULT_CAPACITY);
    // Drains for at most DRAIN_BOUND, then leaves a writer still blocked to end with the process.
    ~QueuedTextSink() override;
    QueuedTextSink(const QueuedTextSink&) = delete;
    QueuedTextSink& operator=(const QueuedTextSink&) = delete;

    // Waits until the output has taken everything queued so far (and the count of any dropped
    // records), or `bound` has passed; true when it has.
    bool drain(std::chrono::milliseconds bound);

    static constexpr std::size_t DEFAULT_CAPACITY = 4096;
    static constexpr std::chrono::milliseconds DRAIN_BOUND{2000};

    // The line that stands for `count` dropped records.
    [[nodiscard]] static std::string dropped_line(std::size_t count);

protected:
    void write_text(const std::string& text) override;

private:
    struct State; // shared with the writer thread, which may outlive the sink
    std::shared_ptr<State> state_;
};

} // namespace gemsight::logging
