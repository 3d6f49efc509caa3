// The essence recognition pass over one captured frame.
#include "scanner/recognition_pass.hpp"

#include "core/in_memory_image_source.hpp"
#include "imaging/image_utils.hpp"
#include "logging/logger.hpp"
#include "recognition/label_text.hpp"
#include "scanner/evaluation.hpp"
#include "scanner/reading_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace gemsight::scanner {

using core::AbandonStatusLabel;
using core::LockStatusLabel;
using core::RarityLabel;

bool check_scene(core::ImageSource& image_source, const ScannerContext& ctx,
                 const layout::ResolutionProfile& profile) {
    const auto& log = logging::logger();
    const core::Size size = image_source.get_client_size();
    const core::Size expected = profile.RESOLUTION();
    if (size != expected) {
        log.debug("Current window size: ({}, {}), profile expects: ({}, {})", size.width, size.height,
                  expected.width, expected.height);
        log.warning("当前Norvane窗口分辨率为 {}x{}，与预期的 {}x{} 不一致；请避免在运行时调整窗口大小。",
                    size.width, size.height, expected.width, expected.height);
        return false;
    }
    const cv::Mat scene = image_source.screenshot(profile.ESSENCE_UI_ROI());
    const auto [label, score] =
        ctx.ui_scene_recognizer->recognize_roi_fallback(scene, core::UISceneLabel::UNKNOWN);
    if (label != core::UISceneLabel::ESSENCE_UI) {
        log.warning("当前界面不是基质界面。请按 \"N\" 键打开贵重品库后切换到武器基质页面。");
        return false;
    }
    return true;
}

namespace {

std::string rarity_text(RarityLabel rarity) {
    switch (rarity) {
    case RarityLabel::FIVE:
        return "<yellow>无瑕</>";
    case RarityLabel::FOUR:
        return "<magenta>高纯</>";
    case RarityLabel::OTHER:
        break;
    }
    return "其他";
}

std::string stats_text(const EssenceData& data, const game_data::StaticGameData& static_game_data) {
    std::string text;
    for (std::size_t row = 0; row < data.stats.size(); ++row) {
        if (row > 0) {
            text += "、";
        }
        const auto& stat_id = data.stats[row];
        if (!stat_id) {
            const bool unreadable = data.unreadable &&
                                    data.unreadable->part == UnreadableReading::Part::stat &&
                                    data.unreadable->row == static_cast<int>(row);
            text += unreadable ? "无法识别" : "无";
            continue;
        }
        const auto stat = static_game_data.get_stat(*stat_id);
        if (stat) {
            text += stat->name;
        } else {
            logging::logger().warning("无法在静态数据中找到基质 ID: {} 的名称", *stat_id);
            text += *stat_id;
        }
        if (data.levels[row]) {
            text += fmt::format("+{}", *data.levels[row]);
        }
    }
    return text;
}

// One line per essence naming what each hinted row looks like, in both languages.
void log_stat_hints(const std::vector<core::StatNameHint>& hints) {
    if (hints.empty()) {
        return;
    }
    std::string chinese;
    std::string english;
    for (const core::StatNameHint& hint : hints) {
        if (!chinese.empty()) {
            chinese += "；";
            english += "; ";
        }
        chinese += fmt::format("第 {} 条属性{}", hint.row + 1, core::hint_text_zh(hint));
        english += fmt::format("row {}: {}", hint.row + 1, core::hint_text_en(hint));
    }
    logging::logger().warning("{}。({})", chinese, english);
}

} // namespace

core::Region essence_panel_region(const ScannerContext& ctx, const layout::ResolutionProfile& profile) {
    core::Region panel = profile.STATS_0_ROI();
    const auto include = [&panel](const core::Region& region) {
        panel = {{std::min(panel.x0(), region.x0()), std::min(panel.y0(), region.y0())},
                 {std::max(panel.x1(), region.x1()), std::max(panel.y1(), region.y1())}};
    };
    for (const core::Region& region : {profile.STATS_1_ROI(), profile.STATS_2_ROI(), profile.RARITY_ROI(),
                                       profile.DEPRECATE_BUTTON_ROI(), profile.LOCK_BUTTON_ROI()}) {
        include(region);
    }
    const int radius = ctx.attr_level_recognizer->profile().brightness_profile.sample_radius;
    for (const auto& row : profile.STATS_LEVEL_ICON_POINTS()) {
        for (const core::Point& point : row) {
            include(imaging::make_region_from_center(point, radius));
        }
    }
    return panel;
}

EssenceData recognize_essence(core::ImageSource& image_source, const ScannerContext& ctx,
                              const layout::ResolutionProfile& profile) {
    const auto& log = logging::logger();
    // One capture of the panel instead of the frame. Within the client area the panel holds every
    // pixel the regions and squares below can reach, and its edges are the frame's wherever they were
    // cut, so every crop and bounds check comes out as it would on the whole frame.
    const core::Size client = image_source.get_client_size();
    const core::Region wanted = essence_panel_region(ctx, profile);
    const core::Point origin{std::clamp(wanted.x0(), 0, client.width),
                             std::clamp(wanted.y0(), 0, client.height)};
    const core::Region panel{
        origin,
        {std::clamp(wanted.x1(), origin.x, client.width), std::clamp(wanted.y1(), origin.y, client.height)}};
    core::InMemoryImageSource panel_source(image_source.screenshot(panel));
    const cv::Mat panel_image = panel_source.screenshot();
    const auto in_panel = [&origin](const core::Region& region) {
        return core::Region{{region.x0() - origin.x, region.y0() - origin.y},
                            {region.x1() - origin.x, region.y1() - origin.y}};
    };
    const auto level_points = profile.STATS_LEVEL_ICON_POINTS();

    EssenceData data;
    const std::array<core::Region, 3> stat_regions{profile.STATS_0_ROI(), profile.STATS_1_ROI(),
                                                   profile.STATS_2_ROI()};
    const int level_radius = ctx.attr_level_recognizer->profile().brightness_profile.sample_radius;
    const auto note_unreadable = [&data](UnreadableReading::Part part, std::size_t row, double score) {
        if (!data.unreadable) {
            data.unreadable =
                UnreadableReading{.part = part, .row = static_cast<int>(row), .best_score = score};
        }
    };
    for (std::size_t row = 0; row < stat_regions.size(); ++row) {
        const cv::Mat row_image = panel_source.screenshot(in_panel(stat_regions[row]));
        // An essence with fewer than three stats shows blank rows: matching nothing there is expected,
        // so it is no warning. A row with ink that matches nothing still is one.
        const bool blank_row = is_plain_region(row_image, EMPTY_ROW_MAX_STDDEV);
        const auto [stat, score] = ctx.attr_recognizer->recognize_roi(
            row_image, blank_row ? recognition::NoMatchLog::debug : recognition::NoMatchLog::warning);
        data.stats[row] = stat;
        // Only a plainly empty row is an absent stat; content no template matches is unreadable, and
        // so is a match below the recognizer's confident threshold: a name the templates do not know
        // can look half like one they do.
        if ((!stat && !blank_row) || (stat && score < ctx.attr_recognizer->profile().high_threshold)) {
            note_unreadable(UnreadableReading::Part::stat, row, score);
        }
        log.debug("属性 {} 识别结果: {} (分数: {:.3f})", row, recognition::label_text(stat), score);
        // A name no template matches may be one the player's game draws differently: say what it
        // looks like. Only such rows are read (each distinct crop once), and nothing below uses it.
        if (ctx.stat_name_hinter && (!stat || score < ctx.attr_recognizer->profile().high_threshold) &&
            !is_plain_region(row_image, EMPTY_ROW_MAX_STDDEV)) {
            if (auto hint = ctx.stat_name_hinter->hint(row_image, static_cast<int>(row))) {
                data.stat_hints.push_back(std::move(*hint));
            }
        }

        std::vector<core::Point> icons = level_points.at(row);
        for (core::Point& icon : icons) {
            icon = {icon.x - origin.x, icon.y - origin.y};
        }
        const auto level = ctx.attr_level_recognizer->recognize_level(panel_image, icons);
        data.levels[row] = level;
        if (!level_squares_plain(panel_image, icons, level_radius)) {
            note_unreadable(UnreadableReading::Part::level, row, 0.0);
        }
        if (level) {
            log.debug("属性 {} 等级识别结果: +{}", row, *level);
        } else {
            log.debug("属性 {} 等级识别结果: 无法识别", row);
        }
    }

    log_stat_hints(data.stat_hints);

    const cv::Mat rarity_image = panel_source.screenshot(in_panel(profile.RARITY_ROI()));
    const auto [rarity, rarity_score] =
        ctx.rarity_recognizer->recognize_roi_fallback(rarity_image, RarityLabel::OTHER);
    data.rarity = rarity;
    if (!is_plain_region(rarity_image, RARITY_MARK_MAX_STDDEV)) {
        note_unreadable(UnreadableReading::Part::rarity, 0, rarity_score);
    }
    log.debug("稀有度识别结果: {} (分数: {:.3f})", rarity, rarity_score);

    const auto [abandon, abandon_score] = ctx.abandon_status_recognizer->recognize_roi_fallback(
        panel_source.screenshot(in_panel(profile.DEPRECATE_BUTTON_ROI())),
        AbandonStatusLabel::MAYBE_ABANDONED);
    data.abandon_label = abandon;
    log.debug("弃用按钮识别结果: {} (分数: {:.3f})", abandon, abandon_score);

    const auto [lock, lock_score] = ctx.lock_status_recognizer->recognize_roi_fallback(
        panel_source.screenshot(in_panel(profile.LOCK_BUTTON_ROI())), LockStatusLabel::MAYBE_LOCKED);
    data.lock_label = lock;
    log.debug("锁定按钮识别结果: {} (分数: {:.3f})", lock, lock_score);

    log.opt({.colors = true})
        .info("已识别当前基质，属性: <magenta>{}</>, 稀有度: {}, <magenta>{}</>, <magenta>{}</>",
              stats_text(data, *ctx.static_game_data), rarity_text(data.rarity), data.abandon_label,
              data.lock_label);
    return data;
}

std::string plain_stats_text(const EssenceData& data, const game_data::StaticGameData& static_game_data) {
    return stats_text(data, static_game_data);
}

std::optional<UnreadableReading> find_unreadable(const EssenceData& data) {
    if (data.unreadable) {
        return data.unreadable;
    }
    // Every essence carries at least one stat: a panel with none shows no essence at all (still
    // drawing, covered, or another screen), never one to judge as trash.
    if (std::none_of(data.stats.begin(), data.stats.end(),
                     [](const auto& stat) { return stat.has_value(); })) {
        return UnreadableReading{.part = UnreadableReading::Part::stat, .row = 0, .best_score = 0.0};
    }
    return levels_not_fitting_stats(data);
}

std::optional<OneShotReading> recognize_once(core::ImageSource& image_source, const ScannerContext& ctx,
                                             const settings::UserSetting& user_setting,
                                             const layout::ResolutionProfile& profile) {
    auto cached = core::InMemoryImageSource::cache_from(image_source);
    if (!check_scene(cached, ctx, profile)) {
        return std::nullopt;
    }
    OneShotReading reading{.data = recognize_essence(cached, ctx, profile)};
    reading.unreadable = find_unreadable(reading.data);
    if (reading.unreadable) {
        logging::logger()
            .opt({.colors = true})
            .warning(fmt::format("这个基质<yellow>无法识别</>：{}无法识别，不作判定。",
                                 reading.unreadable->describe()));
        return reading;
    }
    if (reading.data.abandon_label == AbandonStatusLabel::MAYBE_ABANDONED ||
        reading.data.lock_label == LockStatusLabel::MAYBE_LOCKED) {
        reading.uncertain_state = true;
        return reading;
    }
    reading.result = evaluate_essence(reading.data, user_setting, *ctx.static_game_data);
    logging::logger().opt({.colors = true}).success(reading.result->log_message);
    return reading;
}

} // namespace gemsight::scanner
