#include "diagnostics/secret_masking.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gemsight::diagnostics {
namespace {

using nlohmann::ordered_json;

struct MaskCase {
    const char* input;
    const char* expected;
    std::vector<std::string> masked;
};

TEST(SecretMaskingTest, SecretKeysAndUrlPasswordsAreMaskedAtAnyDepthAndNothingElse) {
    const std::vector<MaskCase> cases = {
        {R"({"api_port": 325, "dev_url": "http://localhost:3000"})",
         R"({"api_port": 325, "dev_url": "http://localhost:3000"})",
         {}},
        {R"({"Access_Token": "t0k", "hotkeys": "]", "auto_page_flip": true})",
         R"({"Access_Token": "***", "hotkeys": "]", "auto_page_flip": true})",
         {"/Access_Token"}},
        {R"({"sync": {"password": "pw", "servers": ["https://u:p@example.org/x", "https://example.org"]}})",
         R"({"sync": {"password": "***", "servers": ["https://***@example.org/x", "https://example.org"]}})",
         {"/sync/password", "/sync/servers/0"}},
        {R"({"client_secret": {"nested": 1}, "apiKey": 5, "auth": null})",
         R"({"client_secret": "***", "apiKey": "***", "auth": null})",
         {"/client_secret", "/apiKey"}},
        {R"(["mailto:someone@example.org", "ftp://anonymous@host"])",
         R"(["mailto:someone@example.org", "ftp://***@host"])",
         {"/1"}},
    };
    for (const auto& one : cases) {
        ordered_json value = ordered_json::parse(one.input);
        const auto masked = mask_secrets(value);
        EXPECT_EQ(value, ordered_json::parse(one.expected)) << one.input;
        EXPECT_EQ(masked, one.masked) << one.input;
    }
}

} // namespace
} // namespace gemsight::diagnostics
