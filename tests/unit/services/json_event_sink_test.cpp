// Each event becomes one line of compact JSON in its documented shape; a failing publisher costs
// nothing but a log line.
#include "services/json_event_sink.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::services {
namespace {

TEST(JsonEventSink, EveryEventIsOneCompactLine) {
    std::vector<std::string> lines;
    JsonEventSink sink([&](std::string line) { lines.push_back(std::move(line)); });
    sink.task_started({.task_type = "essence"});
    core::EssenceEvent essence;
    essence.page = 2;
    essence.row = 3;
    essence.column = 4;
    essence.stats = {std::string("attr_vigor"), std::nullopt, std::string("skill_tide")};
    essence.levels = {2, std::nullopt, 1};
    essence.rarity = "5";
    essence.locked = true;
    essence.quality = "treasure";
    essence.matched_weapons = {"wpn_a", "wpn_b"};
    essence.actions = {"deprecate"};
    sink.essence(essence);
    sink.page({.page = 2, .last = true});
    sink.claim_refresh({.count = 3, .best_score = 0.5});
    sink.task_finished({.task_type = "essence",
                        .reason = core::TaskEndReason::window_lost,
                        .total = 7,
                        .counts = {{"wpn_a", 2}}});
    sink.task_finished(
        {.task_type = "recognize_once", .reason = core::TaskEndReason::error, .total = 0, .counts = {}});

    const std::vector<std::string> expected{
        "{\"type\":\"task_started\",\"task_type\":\"essence\"}\n",
        "{\"type\":\"essence\",\"page\":2,\"row\":3,\"column\":4,\"stats\":[\"attr_vigor\",null,\"skill_"
        "tide\"],"
        "\"levels\":[2,null,1],\"rarity\":\"5\",\"locked\":true,\"deprecated\":false,\"quality\":"
        "\"treasure\","
        "\"matched_weapons\":[\"wpn_a\",\"wpn_b\"],\"actions\":[\"deprecate\"]}\n",
        "{\"type\":\"page\",\"page\":2,\"last\":true}\n",
        "{\"type\":\"claim_refresh\",\"count\":3,\"best_score\":0.5}\n",
        "{\"type\":\"task_finished\",\"task_type\":\"essence\",\"reason\":\"window_lost\",\"total\":7,"
        "\"counts\":{\"wpn_a\":2}}\n",
        "{\"type\":\"task_finished\",\"task_type\":\"recognize_once\",\"reason\":\"error\",\"total\":0,"
        "\"counts\":{}}\n",
    };
    EXPECT_EQ(lines, expected);
}

// A page-flipping scan's estimate of its walk travels as an added object, "about" unless counted; the
// event's own fields keep their order and shape.
TEST(JsonEventSink, AWalksEstimateIsAnAddedObject) {
    std::vector<std::string> lines;
    JsonEventSink sink([&](std::string line) { lines.push_back(std::move(line)); });
    core::EssenceEvent essence;
    essence.rarity = "4";
    essence.quality = "skip";
    essence.estimate = core::ScanEstimate{.pages = 5, .essences = 230};
    sink.essence(essence);
    sink.page({.page = 5,
               .last = true,
               .estimate = core::ScanEstimate{.pages = 5, .essences = 226, .exact = true}});
    ASSERT_EQ(lines.size(), 2U);
    const auto first = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(first["estimate"].dump(), R"({"pages":5,"essences":230,"about":true})");
    EXPECT_EQ(first.begin().key(), "type");
    EXPECT_EQ((--first.end()).key(), "estimate");
    EXPECT_EQ(lines[1],
              "{\"type\":\"page\",\"page\":5,\"last\":true,\"estimate\":{\"pages\":5,\"essences\":226,"
              "\"about\":false}}\n");
}

TEST(JsonEventSink, NoPublisherOrAFailingOneNeverReachesTheEngine) {
    JsonEventSink silent({});
    EXPECT_NO_THROW(silent.page({.page = 1, .last = false}));
    JsonEventSink failing([](const std::string&) { throw std::runtime_error("socket gone"); });
    EXPECT_NO_THROW(failing.task_started({.task_type = "essence"}));
}

TEST(JsonEventSink, SkipsClickChecksAndTheSkippedCountAppearOnlyWhenThereIsSomethingToSay) {
    std::vector<std::string> lines;
    JsonEventSink sink([&](const std::string& line) { lines.push_back(line); });
    core::EssenceEvent skipped;
    skipped.rarity = "5";
    skipped.quality = "skip";
    skipped.skip_reason = "unreadable";
    skipped.reason = "第 2 条属性（最佳匹配分数 0.412）无法识别";
    sink.essence(skipped);
    core::EssenceEvent judged;
    judged.rarity = "4";
    judged.quality = "trash";
    judged.actions = {"lock"};
    judged.clicks = {
        {.button = "lock", .clicked = true, .verified = true, .verification = "retried", .attempts = 2}};
    sink.essence(judged);
    sink.task_finished({.task_type = "essence",
                        .reason = core::TaskEndReason::click_unverified,
                        .total = 1,
                        .skipped = 1,
                        .counts = {}});

    ASSERT_EQ(lines.size(), 3U);
    const auto first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first.at("skip_reason"), "unreadable");
    EXPECT_EQ(first.at("reason"), "第 2 条属性（最佳匹配分数 0.412）无法识别");
    EXPECT_FALSE(first.contains("clicks"));
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_FALSE(second.contains("skip_reason"));
    EXPECT_EQ(second.at("clicks"),
              nlohmann::json::parse(R"([{"button":"lock","clicked":true,"verified":true,)"
                                    R"("verification":"retried","attempts":2}])"));
    const auto finished = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(finished.at("reason"), "click_unverified");
    EXPECT_EQ(finished.at("skipped"), 1);
}

} // namespace
} // namespace gemsight::services
