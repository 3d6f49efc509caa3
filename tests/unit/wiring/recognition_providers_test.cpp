// The data and recognizer providers: one object per process, also when threads race for it.
#include "wiring/recognition_providers.hpp"

#include "unit/recognition/log_capture.hpp"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

namespace gemsight::wiring {
namespace {

// Runs `provide` on several threads released together; every thread must get the same object.
template <typename Provide> void expect_one_instance_under_a_race(Provide provide) {
    constexpr int THREADS = 8;
    std::barrier start(THREADS);
    std::vector<decltype(provide())> results(THREADS);
    std::vector<std::jthread> threads;
    for (int i = 0; i < THREADS; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[static_cast<std::size_t>(i)] = provide();
        });
    }
    threads.clear();
    for (const auto& result : results) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, results.front());
    }
    EXPECT_EQ(provide(), results.front());
}

TEST(RecognitionProviders, EachProviderBuildsOneInstanceEvenUnderARace) {
    testing::LogCapture logs;
    expect_one_instance_under_a_race(get_static_game_data);
    expect_one_instance_under_a_race(get_attribute_recognizer_dep);
    expect_one_instance_under_a_race(get_attribute_level_recognizer_dep);
    expect_one_instance_under_a_race(get_abandon_status_recognizer_dep);
    expect_one_instance_under_a_race(get_lock_status_recognizer_dep);
    expect_one_instance_under_a_race(get_ui_scene_recognizer_dep);
    expect_one_instance_under_a_race(get_delivery_scene_recognizer_dep);
    expect_one_instance_under_a_race(get_delivery_job_reward_recognizer_dep);
    expect_one_instance_under_a_race(get_rarity_recognizer_dep);

    // Templates are read once per recognizer, however often and from however many threads it is asked for.
    for (const char* name : {"AttributeRecognizer", "AbandonStatusRecognizer", "LockStatusRecognizer",
                             "UISceneRecognizer", "DeliverySceneRecognizer", "DeliveryJobRewardRecognizer"}) {
        const std::string loading = "[" + std::string(name) + "] 正在加载 ";
        const auto debug = logs.messages(logging::LogLevel::DEBUG);
        EXPECT_LE(std::count_if(debug.begin(), debug.end(),
                                [&](const std::string& m) { return m.rfind(loading, 0) == 0; }),
                  1)
            << name;
    }
}

TEST(RecognitionProviders, RecognizersCarryTheirNamesAndTheAttributeRecognizerOneTemplatePerStat) {
    EXPECT_EQ(get_attribute_recognizer_dep()->name(), "AttributeRecognizer");
    EXPECT_EQ(get_abandon_status_recognizer_dep()->name(), "AbandonStatusRecognizer");
    EXPECT_EQ(get_lock_status_recognizer_dep()->name(), "LockStatusRecognizer");
    EXPECT_EQ(get_ui_scene_recognizer_dep()->name(), "UISceneRecognizer");
    EXPECT_EQ(get_delivery_scene_recognizer_dep()->name(), "DeliverySceneRecognizer");
    EXPECT_EQ(get_delivery_job_reward_recognizer_dep()->name(), "DeliveryJobRewardRecognizer");
    EXPECT_EQ(get_rarity_recognizer_dep()->name(), "RarityRecognizer");
    EXPECT_EQ(get_attribute_level_recognizer_dep()->brightness_detector().name(),
              "AttributeLevelRecognizer.BrightnessDetector");

    const auto stats = get_static_game_data()->list_stats();
    const auto& descriptors = get_attribute_recognizer_dep()->profile().templates;
    ASSERT_EQ(descriptors.size(), stats.size());
    for (std::size_t i = 0; i < stats.size(); ++i) {
        EXPECT_EQ(descriptors[i].label, stats[i].stat_id);
        EXPECT_EQ(descriptors[i].path.filename(), stats[i].stat_id + ".png");
    }
}

TEST(RecognitionProviders, EveryContextIsFreshButSharesTheSameObjects) {
    const auto first = get_scanner_context_dep();
    const auto second = get_scanner_context_dep();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.attr_recognizer, get_attribute_recognizer_dep());
    EXPECT_EQ(first.attr_level_recognizer, get_attribute_level_recognizer_dep());
    EXPECT_EQ(first.abandon_status_recognizer, get_abandon_status_recognizer_dep());
    EXPECT_EQ(first.lock_status_recognizer, get_lock_status_recognizer_dep());
    EXPECT_EQ(first.rarity_recognizer, get_rarity_recognizer_dep());
    EXPECT_EQ(first.ui_scene_recognizer, get_ui_scene_recognizer_dep());
    EXPECT_EQ(first.static_game_data, get_static_game_data());
    EXPECT_EQ(second.attr_recognizer, first.attr_recognizer);
    EXPECT_EQ(second.static_game_data, first.static_game_data);
}

} // namespace
} // namespace gemsight::wiring
