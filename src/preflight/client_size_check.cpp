// The client size against the layouts' range.
#include "preflight/client_size_check.hpp"

#include "layout/logical_size.hpp"

#include <fmt/format.h>

namespace gemsight::preflight {

namespace {

// Ratios are compared with a little room, so sizes that round to 4:3 or 32:9 (1366 x 1024) pass.
constexpr double ASPECT_TOLERANCE = 0.01;

std::string size_text(core::Size size) {
    return fmt::format("{}x{}", size.width, size.height);
}

} // namespace

CheckResult check_client_size(core::Size client_size) {
    CheckResult result;
    result.id = "client_size";
    result.details = {{"width", client_size.width},
                      {"height", client_size.height},
                      {"min_width", MIN_CLIENT_SIZE.width},
                      {"min_height", MIN_CLIENT_SIZE.height}};
    const std::string smallest = size_text(MIN_CLIENT_SIZE);
    const auto too_small = [&] {
        result.status = CheckStatus::fail;
        result.reason = "below_minimum";
        result.message = {
            fmt::format("游戏窗口的画面大小为 {}，小于支持的最小尺寸 {}。", size_text(client_size), smallest),
            fmt::format("The game window's client area is {}, smaller than the smallest supported size, {}.",
                        size_text(client_size), smallest)};
        result.fix = {fmt::format("把游戏窗口调大，或在游戏设置里选择至少 {} 的分辨率。", smallest),
                      fmt::format("Make the game window larger, or choose a resolution of at least {} in "
                                  "the game's settings.",
                                  smallest)};
        return result;
    };
    if (client_size.width <= 0 || client_size.height <= 0) {
        return too_small();
    }
    const layout::LogicalSize logical = layout::compute_logical_size(client_size.width, client_size.height);
    const double aspect_ratio = static_cast<double>(client_size.width) / client_size.height;
    result.details["logical_width"] = logical.width;
    result.details["logical_height"] = logical.height;
    result.details["scale_factor"] = logical.scale_factor;
    result.details["aspect_ratio"] = aspect_ratio;
    // The scaling follows the height on wide windows and the width on narrow ones, so a scale factor
    // above the smallest size's is too small on whichever axis it follows.
    if (logical.scale_factor > static_cast<double>(layout::REF_WIDTH) / MIN_CLIENT_SIZE.width) {
        return too_small();
    }
    if (aspect_ratio < MIN_ASPECT_RATIO - ASPECT_TOLERANCE ||
        aspect_ratio > MAX_ASPECT_RATIO + ASPECT_TOLERANCE) {
        result.status = CheckStatus::warn;
        result.reason = "unusual_aspect_ratio";
        result.message = {
            fmt::format("游戏窗口的宽高比 {:.2f}（{}）不常见，支持范围为 4:3 到 32:9，界面位置可能对不上。",
                        aspect_ratio, size_text(client_size)),
            fmt::format(
                "The game window's aspect ratio, {:.2f} ({}), is unusual: layouts are made for 4:3 to "
                "32:9, so regions may miss.",
                aspect_ratio, size_text(client_size))};
        result.fix = {"在游戏设置里选择常见的分辨率（如 1920x1080 或 2560x1440），或使用全屏窗口化。",
                      "Choose a common resolution in the game's settings (1920x1080, 2560x1440) or use "
                      "borderless windowed mode."};
        return result;
    }
    result.reason = "ok";
    result.message = {fmt::format("游戏画面大小 {}，在支持范围内。", size_text(client_size)),
                      fmt::format("The game's client area, {}, is supported.", size_text(client_size))};
    return result;
}

} // namespace gemsight::preflight
