// A storm of log records while a hundred /ws/logs clients come and go (closing politely, dropping the
// connection mid-stream, or vanishing mid-handshake): the clients that stay get every record in order,
// and the server forgets the ones that left, so memory comes back to where it was.
#include "api/stream_routes.hpp"
#include "http_test_client.hpp"
#include "logging/log_core.hpp"
#include "logging/logger.hpp"
#include "raw_socket.hpp"
#include "server/http_server.hpp"
#include "services/log_service.hpp"
#include "support/sanitizer_build.hpp"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

namespace gemsight::integration {
namespace {

using namespace std::chrono_literals;
using test_support::RawSocket;
using test_support::WebSocketTestClient;

constexpr std::string_view kStormPrefix = "storm record ";
constexpr std::string_view kMarkerPrefix = "settle marker ";

// Stays connected and keeps the storm's record numbers in the order they arrived.
class StayingClient {
public:
    explicit StayingClient(std::uint16_t port) : client_(port, "/ws/logs") {
        thread_ = std::thread([this] {
            while (auto frame = client_.receive()) {
                std::istringstream lines(*frame);
                std::string line;
                while (std::getline(lines, line)) {
                    take(line);
                }
            }
        });
    }
    ~StayingClient() { thread_.join(); } // the server's stop closes the connection
    StayingClient(const StayingClient&) = delete;
    StayingClient& operator=(const StayingClient&) = delete;

    bool wait_for_marker(long marker) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 60s, [&] { return marker_ >= marker; });
    }
    std::vector<long> records() {
        const std::lock_guard lock(mutex_);
        return records_;
    }

private:
    static long number_after(const std::string& line, std::string_view prefix) {
        const auto at = line.find(prefix);
        return at == std::string::npos ? -1 : std::stol(line.substr(at + prefix.size()));
    }
    void take(const std::string& line) {
        const long record = number_after(line, kStormPrefix);
        const long marker = number_after(line, kMarkerPrefix);
        {
            const std::lock_guard lock(mutex_);
            if (record >= 0) {
                records_.push_back(record);
            }
            marker_ = std::max(marker_, marker);
        }
        changed_.notify_all();
    }

    WebSocketTestClient client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<long> records_;
    long marker_ = 0;
    std::thread thread_;
};

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

constexpr const char* kUpgrade = "GET /ws/logs HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                 "Sec-WebSocket-Version: 13\r\n\r\n";

class LogStreamStorm : public ::testing::Test {
protected:
    std::shared_ptr<services::LogService> log_service_ = std::make_shared<services::LogService>();
    services::StreamScope scope_;
    std::unique_ptr<server::HttpServer> server_;
    long markers_ = 0;

    void SetUp() override {
        logging::remove_default_sink(); // the storm goes to the stream only
        server::Router routes;
        routes.include("/ws", api::make_stream_routes({.log_service = [this] { return log_service_; }}));
        server_ = std::make_unique<server::HttpServer>(server::ServerOptions{}, std::move(routes));
        server_->add_startup_hook(
            [this](server::HttpServer&) { scope_ = log_service_->scope(logging::LogLevel::INFO); });
        server_->add_shutdown_hook([this](server::HttpServer&) { scope_.leave(); });
        server_->start();
    }
    void TearDown() override { server_->stop(); }
    [[nodiscard]] std::uint16_t port() const { return server_->port(); }

    // A hundred clients that each leave in one of three ways while records are logged; returns the
    // number after the last record logged.
    long storm_with_passing_clients(long first_record) {
        std::atomic<bool> clients_done{false};
        long next_record = first_record;
        std::thread storm([&] {
            // 20,000 records a second, ten times what a scan logs at its busiest. (A flood without
            // any pause outruns any reader; the server then cuts off the reader that falls 16 MB
            // behind, by design.)
            const auto& log = logging::logger();
            auto next = std::chrono::steady_clock::now();
            while (!clients_done || next_record < first_record + 1000) {
                for (int i = 0; i < 20; ++i) {
                    log.info("storm record {}", next_record++);
                }
                next += 1ms;
                std::this_thread::sleep_until(next);
            }
        });
        for (int i = 0; i < 100; ++i) {
            switch (i % 3) {
            case 0: { // reads a frame, then closes properly
                WebSocketTestClient client(port(), "/ws/logs");
                (void)client.receive();
                client.close();
                break;
            }
            case 1: { // reads the start of the stream, then the connection just drops
                const RawSocket socket(port());
                socket.send(kUpgrade);
                (void)socket.receive_some();
                break;
            }
            default: { // gone before the handshake is answered
                const RawSocket socket(port());
                socket.send(std::string_view(kUpgrade).substr(0, 40));
                break;
            }
            }
        }
        clients_done = true;
        storm.join();
        return next_record;
    }

    bool settle(std::vector<std::unique_ptr<StayingClient>>& clients) {
        const long marker = ++markers_;
        logging::logger().info("settle marker {}", marker);
        return std::all_of(clients.begin(), clients.end(),
                           [&](const auto& client) { return client->wait_for_marker(marker); });
    }

    // The broadcaster and the server let go of every client that left.
    void wait_for_connections(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (log_service_->broadcaster().connection_count() != count &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(log_service_->broadcaster().connection_count(), count);
    }
};

TEST_F(LogStreamStorm, ClientsThatStayLoseNothingAndMemoryComesBack) {
    std::vector<std::unique_ptr<StayingClient>> staying;
    for (int i = 0; i < 4; ++i) {
        staying.push_back(std::make_unique<StayingClient>(port()));
    }
    ASSERT_TRUE(settle(staying));

    constexpr int kRounds = 4;
    long records = 0;
    std::vector<long> resident_after_round;
    for (int round = 0; round < kRounds; ++round) {
        records = storm_with_passing_clients(records);
        ASSERT_TRUE(settle(staying)) << "round " << round;
        wait_for_connections(staying.size());
        ::malloc_trim(0);
        resident_after_round.push_back(resident_kib());
    }

    std::vector<long> expected(static_cast<std::size_t>(records));
    std::iota(expected.begin(), expected.end(), 0);
    for (std::size_t c = 0; c < staying.size(); ++c) {
        EXPECT_EQ(staying[c]->records(), expected) << "client " << c << " missed or reordered records";
    }
    server_->stop(); // closes the staying clients' connections, so they can be joined
    if (gemsight::testing::kAddressSanitizerBuild) {
        // AddressSanitizer holds freed memory back (its quarantine) instead of reusing it, so resident
        // memory grows there whatever the program keeps; LeakSanitizer checks what is kept instead.
        return;
    }
    // The first round fills pools and the history; later rounds must not keep anything of their own.
    EXPECT_LE(resident_after_round.back(), resident_after_round[0] + resident_after_round[0] / 20)
        << resident_after_round[0] << " KiB after the first round, " << resident_after_round.back()
        << " KiB after the last";
}

} // namespace
} // namespace gemsight::integration
