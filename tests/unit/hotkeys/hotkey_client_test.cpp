#include "hotkeys/hotkey_client.hpp"

#include <gtest/gtest.h>

namespace gemsight::hotkeys {
namespace {

TEST(HotkeyClient, BaseUrlComesFromTheServerConfiguration) {
    struct Case {
        std::string host;
        int port;
        std::string expected;
    };
    const Case cases[] = {
        {"localhost", 325, "http://localhost:325/api"},
        {"127.0.0.1", 8080, "http://127.0.0.1:8080/api"},
        {"::1", 325, "http://[::1]:325/api"},
    };
    for (const Case& c : cases) {
        config::ServerConfig config;
        config.api_host = c.host;
        config.api_port = c.port;
        EXPECT_EQ(hotkey_base_url(config), c.expected);
        EXPECT_EQ(HotkeyClient(config).base_url(), c.expected);
    }
}

} // namespace
} // namespace gemsight::hotkeys
