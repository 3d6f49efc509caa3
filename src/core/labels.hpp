// Recognition labels: string-valued enumerations whose text is what logs and JSON carry.
#pragma once

#include <fmt/format.h>

#include <array>
#include <optional>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <utility>

namespace gemsight::core {

// Each label enumeration specialises this with a constexpr `entries` table in declaration order.
template <typename E> struct LabelTraits;

template <typename E>
concept LabelEnum = std::is_enum_v<E> && requires {
    LabelTraits<E>::entries;
};

template <LabelEnum E> [[nodiscard]] constexpr std::string_view to_string(E value) {
    for (const auto& [member, text] : LabelTraits<E>::entries) {
        if (member == value) {
            return text;
        }
    }
    return {};
}

// Exact, case-sensitive match against the text values; empty for any other text.
template <LabelEnum E> [[nodiscard]] constexpr std::optional<E> parse_label(std::string_view text) {
    for (const auto& [member, text_value] : LabelTraits<E>::entries) {
        if (text_value == text) {
            return member;
        }
    }
    return std::nullopt;
}

template <LabelEnum E> std::ostream& operator<<(std::ostream& os, E value) {
    return os << to_string(value);
}

enum class AbandonStatusLabel { ABANDONED, NOT_ABANDONED, MAYBE_ABANDONED };
enum class LockStatusLabel { LOCKED, NOT_LOCKED, MAYBE_LOCKED };
enum class UISceneLabel { ESSENCE_UI, UNKNOWN };
enum class DeliverySceneLabel { LIST_OF_DELIVERY_JOBS, UNKNOWN };
enum class DeliveryJobRewardLabel { WULING_DISPATCH_TICKET, UNKNOWN };
enum class RarityLabel { FIVE, FOUR, OTHER };

template <> struct LabelTraits<AbandonStatusLabel> {
    static constexpr std::array<std::pair<AbandonStatusLabel, std::string_view>, 3> entries{{
        {AbandonStatusLabel::ABANDONED, "已弃用"},
        {AbandonStatusLabel::NOT_ABANDONED, "未弃用"},
        {AbandonStatusLabel::MAYBE_ABANDONED, "不知道是否已弃用"},
    }};
};
template <> struct LabelTraits<LockStatusLabel> {
    static constexpr std::array<std::pair<LockStatusLabel, std::string_view>, 3> entries{{
        {LockStatusLabel::LOCKED, "已锁定"},
        {LockStatusLabel::NOT_LOCKED, "未锁定"},
        {LockStatusLabel::MAYBE_LOCKED, "不知道是否已锁定"},
    }};
};
template <> struct LabelTraits<UISceneLabel> {
    static constexpr std::array<std::pair<UISceneLabel, std::string_view>, 2> entries{{
        {UISceneLabel::ESSENCE_UI, "Essence UI"},
        {UISceneLabel::UNKNOWN, "Unknown"},
    }};
};
template <> struct LabelTraits<DeliverySceneLabel> {
    static constexpr std::array<std::pair<DeliverySceneLabel, std::string_view>, 2> entries{{
        {DeliverySceneLabel::LIST_OF_DELIVERY_JOBS, "List of Delivery Jobs"},
        {DeliverySceneLabel::UNKNOWN, "Unknown"},
    }};
};
template <> struct LabelTraits<DeliveryJobRewardLabel> {
    static constexpr std::array<std::pair<DeliveryJobRewardLabel, std::string_view>, 2> entries{{
        {DeliveryJobRewardLabel::WULING_DISPATCH_TICKET, "Wuling Dispatch Ticket"},
        {DeliveryJobRewardLabel::UNKNOWN, "Unknown"},
    }};
};
template <> struct LabelTraits<RarityLabel> {
    static constexpr std::array<std::pair<RarityLabel, std::string_view>, 3> entries{{
        {RarityLabel::FIVE, "5"},
        {RarityLabel::FOUR, "4"},
        {RarityLabel::OTHER, "other"},
    }};
};

} // namespace gemsight::core

// Labels format as their text value: fmt::format("{}", RarityLabel::FIVE) == "5".
template <gemsight::core::LabelEnum E> struct fmt::formatter<E> : fmt::formatter<std::string_view> {
    template <typename FormatContext> auto format(E value, FormatContext& ctx) const {
        return fmt::formatter<std::string_view>::format(gemsight::core::to_string(value), ctx);
    }
};
