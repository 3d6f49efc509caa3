// Which button clicks bring an essence from the state it is in to the state the settings ask for.
#pragma once

#include "scanner/essence_data.hpp"
#include "settings/user_setting.hpp"

#include <string>
#include <vector>

namespace gemsight::scanner {

enum class ActionType { CLICK_LOCK, CLICK_ABANDON };

struct ScannerAction {
    ActionType type = ActionType::CLICK_LOCK;
    std::string log_message; // logged after the click

    friend bool operator==(const ScannerAction&, const ScannerAction&) = default;
};

inline constexpr const char* LOCK_MESSAGE = "给你自动锁上了，记得保管好哦！(*/ω＼*)";
inline constexpr const char* UNLOCK_MESSAGE = "给你自动解锁了！ヾ(≧▽≦*)o";
inline constexpr const char* DEPRECATE_MESSAGE = "给你自动标记为弃用了！(￣︶￣)>";
inline constexpr const char* UNDEPRECATE_MESSAGE = "给你自动取消弃用啦！(＾Ｕ＾)ノ~ＹＯ";

// At most one click per button, the lock button first; both decisions read the states as they were
// before any click. An uncertain state never leads to a click.
[[nodiscard]] std::vector<ScannerAction> decide_actions(const EssenceData& data,
                                                        const EvaluationResult& evaluation,
                                                        const settings::UserSetting& setting);

} // namespace gemsight::scanner

template <> struct gemsight::core::LabelTraits<gemsight::scanner::ActionType> {
    static constexpr std::array<std::pair<scanner::ActionType, std::string_view>, 2> entries{{
        {scanner::ActionType::CLICK_LOCK, "CLICK_LOCK"},
        {scanner::ActionType::CLICK_ABANDON, "CLICK_ABANDON"},
    }};
};
