// Cutting both states of the lock and deprecate buttons by clicking each once and back once, every
// change watched until it shows, settled, on the same essence.
#include "calibration/button_calibration.hpp"

#include "calibration/stat_crop_groups.hpp"
#include "calibration/template_cuts.hpp"
#include "logging/logger.hpp"
#include "scanner/adaptive_cell_waits.hpp"
#include "scanner/card_marks.hpp"
#include "scanner/recognition_pass.hpp"
#include "scanner/scanner_engine.hpp"

#include <fmt/format.h>

#include <chrono>

namespace gemsight::calibration {
namespace {

// Two looks this alike are the same picture (a settled button).
constexpr double STILL_MAX_DIFFERENCE = 0.5;
// The button region is a little larger than its templates, which slide inside it.
constexpr int BUTTON_TEMPLATE_INSET = 1;

const char* button_word(bool lock) {
    return lock ? "锁定" : "弃用";
}

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

ButtonCalibrator::ButtonCalibrator(const scanner::ScannerContext& ctx, core::ImageSource& image_source,
                                   core::WindowActions& window_actions,
                                   const layout::ResolutionProfile& profile,
                                   const core::StopEvent& stop_event)
    : ctx_(ctx), image_source_(image_source), window_actions_(window_actions), profile_(profile),
      stop_event_(stop_event) {}

cv::Mat ButtonCalibrator::capture_grey(const core::Region& region) {
    return grey_of(image_source_.screenshot(region));
}

cv::Mat ButtonCalibrator::capture_stats() {
    const core::Region first = profile_.STATS_0_ROI();
    const core::Region last = profile_.STATS_2_ROI();
    return capture_grey({first.p0, {std::max(first.x1(), last.x1()), last.y1()}});
}

std::optional<ButtonCalibrator::SelectedCard> ButtonCalibrator::find_selected_card() {
    const scanner::AdaptiveCellWaits geometry(ctx_, image_source_, window_actions_, profile_, stop_event_);
    const cv::Mat page = image_source_.screenshot();
    if (page.empty()) {
        return std::nullopt;
    }
    struct Card {
        core::Region region;
        cv::Mat image;
    };
    std::vector<Card> cards;
    for (const int y : profile_.essence_icon_y_list()) {
        for (const int x : profile_.essence_icon_x_list()) {
            if (scanner::is_empty_slot(page, x, y)) {
                continue;
            }
            const core::Region region = geometry.card_region(x, y);
            cards.push_back(
                {region, page(cv::Rect(region.x0(), region.y0(), region.width(), region.height()))});
        }
    }
    std::optional<SelectedCard> selected;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        std::vector<cv::Mat> others;
        for (std::size_t j = 0; j < cards.size() && others.size() < 2; ++j) {
            if (j != i) {
                others.push_back(cards[j].image);
            }
        }
        if (scanner::selection_of(cards[i].image, others) != scanner::CardSelection::selected) {
            continue;
        }
        if (selected) {
            return std::nullopt; // two cards look selected: neither can be trusted
        }
        const scanner::CardMarks marks = scanner::read_card_marks(cards[i].image);
        selected =
            SelectedCard{.region = cards[i].region, .locked = marks.locked, .deprecated = marks.deprecated};
    }
    return selected;
}

std::optional<bool> ButtonCalibrator::card_mark(const core::Region& card, bool lock) {
    const scanner::CardMarks marks = scanner::read_card_marks(image_source_.screenshot(card));
    return lock ? marks.locked : marks.deprecated;
}

ButtonCalibrator::Watch ButtonCalibrator::click_and_watch(const Button& button, const cv::Mat& from,
                                                          bool back, const cv::Mat& stats_before) {
    const auto clicked_at = window_actions_.now();
    window_actions_.click(button.position.x, button.position.y);
    std::optional<cv::Mat> candidate;
    auto candidate_since = clicked_at;
    while (true) {
        if (stop_event_.is_set()) {
            return {.stopped = true};
        }
        if (seconds_between(clicked_at, window_actions_.now()) > ANSWER_LIMIT_SECONDS) {
            return {};
        }
        window_actions_.wait(POLL_SECONDS);
        const cv::Mat look = capture_grey(button.region);
        const double from_first = crop_difference(look, from);
        const bool wanted = back ? from_first <= SAME_MAX_DIFFERENCE : from_first >= CHANGED_MIN_DIFFERENCE;
        // The panel must still show the same essence: its stats are unchanged.
        const bool same_essence = crop_difference(capture_stats(), stats_before) <= SAME_MAX_DIFFERENCE;
        if (!wanted || !same_essence) {
            candidate.reset();
            continue;
        }
        const auto now = window_actions_.now();
        if (candidate && crop_difference(*candidate, look) <= STILL_MAX_DIFFERENCE) {
            if (seconds_between(candidate_since, now) >= STILL_SECONDS) {
                return {.settled = look};
            }
            continue;
        }
        candidate = look;
        candidate_since = now;
    }
}

ButtonCalibration ButtonCalibrator::run() {
    const auto& log = logging::logger();
    ButtonCalibration result;
    bool unanswered = false;
    const std::optional<SelectedCard> card = find_selected_card();
    if (!card) {
        result.failure = "看不出选中的是哪个基质：请先在游戏中点选一个基质";
        return result;
    }
    const core::Region panel_region = scanner::essence_panel_region(ctx_, profile_);
    const cv::Mat panel_before = capture_grey(panel_region);
    const cv::Mat stats_before = capture_stats();
    const std::vector<Button> buttons{
        {"lock", profile_.LOCK_BUTTON_ROI(), profile_.LOCK_BUTTON_POS(), true},
        {"deprecate", profile_.DEPRECATE_BUTTON_ROI(), profile_.DEPRECATE_BUTTON_POS(), false},
    };
    for (const Button& button : buttons) {
        const std::optional<bool> began_on = button.lock ? card->locked : card->deprecated;
        if (!began_on) {
            result.failure = fmt::format("选中基质的卡片上看不出它是否已{}", button_word(button.lock));
            break;
        }
        const cv::Mat first = capture_grey(button.region);
        const Watch toggled = click_and_watch(button, first, false, stats_before);
        ++result.clicks;
        if (toggled.stopped) {
            result.stopped = true;
            result.failure = fmt::format("校准被中断，{}按钮可能已被切换", button_word(button.lock));
            break;
        }
        if (!toggled.settled) {
            // The click may still land: clicking again could undo it, so the step ends here.
            unanswered = true;
            result.failure =
                fmt::format("点击{}按钮后 {:.0f} 秒内画面没有变化，没有再次点击；请检查这个基质的{}状态",
                            button_word(button.lock), ANSWER_LIMIT_SECONDS, button_word(button.lock));
            break;
        }
        const std::optional<bool> mark_after = card_mark(card->region, button.lock);
        const bool card_followed = !mark_after || *mark_after != *began_on;
        log.info("{}按钮已切换，正在切换回原来的状态...", button_word(button.lock));
        const Watch restored = click_and_watch(button, first, true, stats_before);
        ++result.clicks;
        if (restored.stopped) {
            result.stopped = true;
            result.failure = fmt::format("校准被中断，{}按钮可能仍是切换后的状态", button_word(button.lock));
            break;
        }
        if (!restored.settled) {
            unanswered = true;
            result.failure =
                fmt::format("{}按钮切换回去后 {:.0f} 秒内画面没有恢复，没有再次点击；请检查这个基质的{}状态",
                            button_word(button.lock), ANSWER_LIMIT_SECONDS, button_word(button.lock));
            break;
        }
        if (!card_followed) {
            result.failure = fmt::format("{}按钮变化时卡片上的标记没有跟着变化，没有采用这次截取",
                                         button_word(button.lock));
            break;
        }
        const cv::Mat initial_cut = inset_cut(first, BUTTON_TEMPLATE_INSET, BUTTON_TEMPLATE_INSET);
        const cv::Mat toggled_cut = inset_cut(*toggled.settled, BUTTON_TEMPLATE_INSET, BUTTON_TEMPLATE_INSET);
        if (is_flat_cut(initial_cut) || is_flat_cut(toggled_cut)) {
            result.failure = fmt::format("{}按钮区域没有内容，无法截取模板", button_word(button.lock));
            break;
        }
        result.cuts.push_back({.button = button.name,
                               .began_on = *began_on,
                               .on = *began_on ? initial_cut : toggled_cut,
                               .off = *began_on ? toggled_cut : initial_cut});
        log.info("已截取{}按钮的两种状态模板。", button_word(button.lock));
    }
    if (result.clicks > 0) {
        const bool panel_same =
            crop_difference(capture_grey(panel_region), panel_before) <= SAME_MAX_DIFFERENCE;
        const bool marks_same = card_mark(card->region, true) == card->locked &&
                                card_mark(card->region, false) == card->deprecated;
        result.essence_as_it_began = panel_same && marks_same && !result.stopped && !unanswered;
    }
    return result;
}

} // namespace gemsight::calibration
