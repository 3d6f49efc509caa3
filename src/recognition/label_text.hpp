// How a recognizer writes a label into its log lines: enumerations by text value, stat IDs as they are.
#pragma once

#include "core/labels.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace gemsight::recognition {

[[nodiscard]] inline std::string_view label_text(const std::string& label) {
    return label;
}

template <core::LabelEnum E> [[nodiscard]] std::string_view label_text(E label) {
    return core::to_string(label);
}

// Stands for "no label" wherever an absent label has to be written out.
inline constexpr std::string_view NO_LABEL_TEXT = "无";

template <typename LabelT> [[nodiscard]] std::string_view label_text(const std::optional<LabelT>& label) {
    return label ? label_text(*label) : NO_LABEL_TEXT;
}

} // namespace gemsight::recognition
