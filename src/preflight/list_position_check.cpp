// The list's place as a preflight answer.
#include "preflight/list_position_check.hpp"

#include "scanner/scrollbar_reading.hpp"

#include <cmath>

namespace gemsight::preflight {

CheckResult check_list_position(core::ImageSource& logical, const layout::ResolutionProfile& profile) {
    CheckResult result;
    result.id = "list_position";
    const scanner::ScrollbarReading reading = scanner::read_scrollbar(logical, profile);
    result.details = {{"thumb_seen", reading.thumb_seen},
                      {"track_top", reading.track_top},
                      {"track_bottom", reading.track_bottom}};
    if (!reading.thumb_seen) {
        result.skipped = true;
        result.reason = "no_scrollbar";
        result.message = {"未检查：看不到基质列表的滚动条。",
                          "Not checked: the essence list's scrollbar cannot be seen."};
        return result;
    }
    result.details["thumb_top"] = reading.thumb_top;
    result.details["thumb_bottom"] = reading.thumb_bottom;
    if (const auto scrolled = reading.scrolled_fraction()) {
        result.details["scrolled"] = std::round(*scrolled * 1000.0) / 1000.0;
    }
    if (reading.at_top()) {
        result.reason = "ok";
        result.message = {"基质列表在顶部，扫描会从第一个基质开始。",
                          "The essence list is at its top: a scan starts with the first essence."};
        return result;
    }
    result.status = CheckStatus::warn;
    result.reason = reading.at_bottom() ? "at_bottom" : "not_at_top";
    result.message = {"基质列表不在顶部：扫描会从当前位置开始，上面的基质不会被扫描，页码也从这里算起。",
                      "The essence list is not at its top: a scan starts where it stands, misses the "
                      "essences above, and counts its pages from there."};
    result.fix = {"点击“滚动到顶部”，或在游戏里把列表拖回顶部。",
                  "Click \"Scroll to top\", or drag the list back to its top in the game."};
    return result;
}

} // namespace gemsight::preflight
