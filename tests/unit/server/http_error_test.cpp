#include "server/http_error.hpp"

#include "core/errors.hpp"
#include "logging/log_core.hpp"
#include "unit/logging/capturing_sink.hpp"

#include <gtest/gtest.h>

namespace gemsight::server {
namespace {

template <typename E> std::exception_ptr as_ptr(E error) {
    return std::make_exception_ptr(std::move(error));
}

TEST(ResponseForException, SystemErrorsMapToStatusWithDetail) {
    struct Case {
        std::exception_ptr error;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {as_ptr(core::WindowNotFoundError({"Norvane"}, "")), 404,
         R"({"detail":"Target window not found. Tried titles: Norvane"})"},
        {as_ptr(core::WindowNotActiveError({"Norvane", "Gemsight"}, "x")), 404,
         R"({"detail":"Target window not active. Tried titles: Norvane, Gemsight x"})"},
        {as_ptr(core::UnsupportedResolutionError("800x600")), 400, R"({"detail":"800x600"})"},
        {as_ptr(core::ConfigVersionMismatchError(3, 2)), 400,
         R"({"detail":"Config version mismatch: expected 3, got 2"})"},
        {as_ptr(HttpError(409, "busy")), 409, R"({"detail":"busy"})"},
        {as_ptr(RequestValidationError(nlohmann::json::array({{{"loc", {"body"}}}}))), 422,
         R"({"detail":[{"loc":["body"]}]})"},
    };
    for (const auto& c : cases) {
        const Response response = response_for_exception(c.error, Request{});
        EXPECT_EQ(response.status, c.status) << c.body;
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(response.content_type, "application/json");
    }
}

TEST(ResponseForException, OtherErrorsAre500PlainTextAndLoggedWithTheException) {
    auto sink = std::make_shared<logging::testing_support::CapturingSink>();
    const auto id = logging::log_core().add_sink(sink, logging::LogLevel::TRACE);
    Request request;
    request.method_text = "POST";
    request.target = "/api/open_logs_folder";
    for (const auto& error :
         {as_ptr(std::runtime_error("boom")), as_ptr(core::GemsightError("base")), as_ptr(42)}) {
        const Response response = response_for_exception(error, request);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.body, "Internal Server Error");
        EXPECT_EQ(response.content_type, "text/plain; charset=utf-8");
    }
    logging::log_core().remove_sink(id);
    const auto records = sink->records();
    ASSERT_EQ(records.size(), 3u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, logging::LogLevel::ERROR);
        EXPECT_TRUE(record.exception);
        EXPECT_EQ(record.extra.at("module"), "beast");
        EXPECT_NE(record.message.find("POST /api/open_logs_folder"), std::string::npos);
    }
}

} // namespace
} // namespace gemsight::server
