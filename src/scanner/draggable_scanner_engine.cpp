// The page loop, scrollbar probe, progressive drag and skip-row rule of the whole-inventory scan.
#include "scanner/draggable_scanner_engine.hpp"

#include "core/in_memory_image_source.hpp"
#include "layout/rounding.hpp"
#include "logging/logger.hpp"
#include "scanner/estimate_stamping_sink.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace gemsight::scanner {
namespace {

constexpr int BRIGHT_CHANNEL_MIN = 100; // a channel is bright above this

} // namespace

std::string plain_decimal(double value) {
    std::string text = fmt::format("{}", value);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

void DraggableScannerEngine::execute_grid_scan(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    if (!prepare_window_and_scene("未找到Norvane窗口，停止基质扫描。")) {
        return;
    }
    const settings::UserSetting user_setting = user_setting_manager_->get_user_setting();
    reset_counters();

    if (!options_.page_flip.value_or(user_setting.auto_page_flip)) {
        log.info("自动翻页已关闭，将只扫描当前页。");
        ScannerEngine::execute_grid_scan(stop_event);
        return;
    }

    const std::vector<int> xs = profile_->essence_icon_x_list();
    const std::vector<int> ys = profile_->essence_icon_y_list();
    const core::Point drag_start = profile_->DRAG_START_POS();
    const core::Point drag_end = profile_->DRAG_END_POS();
    const core::Point scrollbar = profile_->SCROLLBAR_CHECK_POS();
    const double full_drag = std::hypot(static_cast<double>(drag_end.x - drag_start.x),
                                        static_cast<double>(drag_end.y - drag_start.y));
    const int row_count = static_cast<int>(ys.size());

    // The events of this walk carry its estimated length; the sink in place is restored at the end.
    const auto outer_sink = shared_event_sink();
    const auto stamping = std::make_shared<EstimateStampingSink>(outer_sink);
    set_event_sink(stamping);
    struct SinkRestore {
        DraggableScannerEngine& engine;
        std::shared_ptr<core::EventSink> sink;
        ~SinkRestore() { engine.set_event_sink(sink); }
    } restore_sink{*this, outer_sink};
    const std::optional<ListLook> first_look = look_at_list();
    if (first_look && !first_look->scrollbar.at_top()) {
        log.warning("基质列表不在顶部：本次扫描从列表当前的位置开始，上面的基质不会被扫描。");
    }
    int rows_scrolled = 0;

    int page = 0;
    bool last_page = false;
    int last_drag_distance = 0;
    while (!stop_event.is_set() && page < MAX_PAGES) {
        ++page;
        current_page_ = page;
        log.info("开始扫描第 {} 页基质...", page);
        int start_row = 0;
        if (last_page) {
            const int skip = calculate_skip_rows(last_drag_distance, full_drag, row_count);
            start_row = std::min(skip, row_count - 1);
            log.info("最后一页：滚动距离 {}px（完整页 {:.0f}px），跳过前 {} 行已扫描基质", last_drag_distance,
                     full_drag, start_row);
        }
        if (first_look) {
            const std::optional<ListLook> look = page == 1 ? first_look : look_at_list();
            if (look) {
                stamping->set_estimate(estimate_walk(first_look->scrollbar, look->scrollbar,
                                                     {.page = page,
                                                      .visible_rows = row_count,
                                                      .columns = static_cast<int>(xs.size()),
                                                      .rows_scrolled = rows_scrolled,
                                                      .filled_cells = look->filled_cells}));
            }
        }
        const CellOutcome page_end = scan_current_page(stop_event, user_setting, xs, ys, start_row);
        if (page_end == CellOutcome::click_failed || page_end == CellOutcome::unanswered) {
            // Clicking on while input does not reach the game would be clicking blind.
            note_end_reason(core::TaskEndReason::click_unverified);
            log_totals_and_summary();
            return;
        }
        if (page_end == CellOutcome::window_inactive) {
            note_end_reason(core::TaskEndReason::window_lost);
        } else if (page_end != CellOutcome::stopped &&
                   (last_page || page_end == CellOutcome::inventory_end)) {
            event_sink().page({.page = page, .last = true});
        }
        if (last_page) {
            log.info("已扫描完最后一页，基质扫描完成。");
            break;
        }
        if (page_end == CellOutcome::window_inactive || page_end == CellOutcome::inventory_end) {
            break;
        }
        if (stop_event.is_set()) {
            log.info("基质扫描被中断，停止翻页操作。");
            break;
        }
        // A list that is already at its bottom cannot scroll: dragging would only bring the
        // bottom row back as a "last page" and scan it twice.
        if (check_scrollbar_at_bottom(scrollbar)) {
            log.info("列表已到底，当前页即为最后一页，基质扫描完成。");
            event_sink().page({.page = page, .last = true});
            break;
        }
        // The drag presses the button where the game was; with another program in front it would
        // drag in that program instead.
        if (!window_actions_->target_is_active()) {
            log.info("Norvane窗口不在前台，停止基质扫描。");
            note_end_reason(core::TaskEndReason::window_lost);
            break;
        }
        event_sink().page({.page = page, .last = false});
        log.info("开始渐进式拖动翻页...");
        const auto [distance, reached_bottom] =
            progressive_drag(drag_start, drag_end, scrollbar, stop_event, DRAG_STEP, full_drag);
        last_drag_distance = distance;
        last_page = reached_bottom;
        // The rows this drag scrolled, by the same rule the last page's skipped rows follow.
        if (full_drag > 0 && distance > 0) {
            rows_scrolled += layout::round_half_even(distance / full_drag * row_count);
        }
        settle_grid_after_drag(stop_event, user_setting);
        if (last_page) {
            log.info("检测到滚动条到底，已渐进滚动 {}px，下一页将是最后一页。", distance);
        }
    }
    if (page >= MAX_PAGES) {
        log.info("已达到最大页数限制 ({})，扫描停止。", MAX_PAGES);
    }
    log.info("基质扫描完成。");
    log_totals_and_summary();
}

ScannerEngine::CellOutcome DraggableScannerEngine::scan_current_page(
    core::StopEvent& stop_event, const settings::UserSetting& user_setting,
    const std::vector<int>& icon_x_list, const std::vector<int>& icon_y_list, int start_row_index) {
    const cv::Mat page_frame = capture_page();
    for (std::size_t i = static_cast<std::size_t>(std::max(0, start_row_index)); i < icon_y_list.size();
         ++i) {
        for (std::size_t j = 0; j < icon_x_list.size(); ++j) {
            const CellOutcome outcome = scan_cell(stop_event, user_setting, page_frame, static_cast<int>(i),
                                                  static_cast<int>(j), icon_x_list[j], icon_y_list[i]);
            if (outcome != CellOutcome::scanned) {
                return outcome;
            }
        }
    }
    return CellOutcome::scanned;
}

std::optional<DraggableScannerEngine::ListLook> DraggableScannerEngine::look_at_list() {
    try {
        if (!window_actions_->target_is_active()) {
            return std::nullopt;
        }
        const cv::Mat frame = image_source_->screenshot();
        if (frame.empty()) {
            return std::nullopt;
        }
        core::InMemoryImageSource view(frame);
        ListLook look{.scrollbar = read_scrollbar(view, *profile_)};
        if (!look.scrollbar.thumb_seen) {
            return std::nullopt;
        }
        for (const int y : profile_->essence_icon_y_list()) {
            for (const int x : profile_->essence_icon_x_list()) {
                look.filled_cells += is_empty_slot(frame, x, y) ? 0 : 1;
            }
        }
        return look;
    } catch (const std::exception& e) {
        logging::logger().debug("List look for the scan's estimate failed: {}", e.what());
        return std::nullopt;
    }
}

bool DraggableScannerEngine::check_scrollbar_at_bottom(core::Point check_pos) {
    const auto& log = logging::logger();
    try {
        const double scale = profile_->RESOLUTION().height / 1080.0;
        const int radius = std::max(1, layout::round_half_even(2.0 * scale));
        const core::Region probe{{check_pos.x - radius, check_pos.y - radius},
                                 {check_pos.x + radius + 1, check_pos.y + radius + 1}};
        const cv::Mat pixels = image_source_->screenshot(probe);
        if (pixels.channels() >= 3) {
            for (int row = 0; row < pixels.rows; ++row) {
                for (int column = 0; column < pixels.cols; ++column) {
                    const auto* bgr = pixels.ptr<unsigned char>(row) + column * pixels.channels();
                    const int blue = bgr[0];
                    const int green = bgr[1];
                    const int red = bgr[2];
                    if (red > BRIGHT_CHANNEL_MIN && green > BRIGHT_CHANNEL_MIN && blue > BRIGHT_CHANNEL_MIN) {
                        log.info("检测到滚动条亮点 at ({}, {}): RGB({}, {}, {})",
                                 check_pos.x - radius + column, check_pos.y - radius + row, red, green, blue);
                        return true;
                    }
                }
            }
        }
        log.debug("未检测到滚动条亮点 at ({}, {})", check_pos.x, check_pos.y);
        return false;
    } catch (const std::exception& e) {
        log.warning("滚动条检测失败: {}", e.what());
        return false;
    } catch (...) {
        log.warning("滚动条检测失败: {}", "unknown error");
        return false;
    }
}

std::pair<int, bool> DraggableScannerEngine::progressive_drag(core::Point drag_start, core::Point drag_end,
                                                              std::optional<core::Point> scrollbar_pos,
                                                              core::StopEvent& stop_event, int step,
                                                              double max_drag) {
    const auto& log = logging::logger();
    bool bottom_seen = false;
    const core::DragStepCallback on_step = [&](int step_index, int /*x*/, int /*y*/) {
        if (stop_event.is_set()) {
            return true;
        }
        // The game left the foreground mid-drag: let go; the next page's first check reports it.
        if (!window_actions_->target_is_active()) {
            return true;
        }
        if (scrollbar_pos && check_scrollbar_at_bottom(*scrollbar_pos)) {
            log.info("步 {}: 检测到滚动条到底", step_index + 1);
            bottom_seen = true;
            return true;
        }
        return false;
    };
    const core::DragResult result = window_actions_->progressive_drag(drag_start.x, drag_start.y, drag_end.x,
                                                                      drag_end.y, step, max_drag, on_step);
    const int distance = result.actual_drag_distance;
    if (bottom_seen) {
        log.info("检测到滚动条到底，已拖动 {}px", distance);
        return {distance, true};
    }
    if (!result.stopped_early && scrollbar_pos && check_scrollbar_at_bottom(*scrollbar_pos)) {
        log.info("拖动完成后检测到滚动条到底，总计拖动 {}px", distance);
        return {distance, true};
    }
    return {distance, false};
}

int DraggableScannerEngine::calculate_skip_rows(int actual_drag, double max_drag, int total_rows) {
    if (max_drag <= 0 || actual_drag <= 0) {
        return 0;
    }
    const double ratio = actual_drag / max_drag;
    const int new_rows = layout::round_half_even(ratio * total_rows);
    const int skip = total_rows - new_rows;
    logging::logger().info("计算跳过行数: 比例={:.2f}, 实际滚动={}px, 最大={}px, 跳过={}行", ratio,
                           actual_drag, plain_decimal(max_drag), skip);
    return skip;
}

} // namespace gemsight::scanner
