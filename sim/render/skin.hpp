// A skin: another look for the simulated game (font, text size, colours, icons), read from a JSON
// file, so that the game can be drawn the way a different client would draw it. The layout never
// changes: every element stays where the game puts it.
#pragma once

#include "sim/render/shapes.hpp"

#include <opencv2/core/mat.hpp>

#include <filesystem>
#include <optional>

namespace gemsight::sim {

// The colours a skin may replace; each one defaults to the game's own.
struct LookColours {
    cv::Scalar background = palette::screen;
    cv::Scalar panel = palette::panel;
    cv::Scalar card = palette::card;
    cv::Scalar text = palette::text_light;
    cv::Scalar text_dim = palette::text_dim;
    cv::Scalar button_idle = palette::button_idle;
    cv::Scalar lock_on = palette::locked_on;
    cv::Scalar deprecate_on = palette::deprecated_on;
};

// Pictures (8-bit BGRA) drawn instead of the game's own icons; an empty one is drawn as always.
struct LookIcons {
    cv::Mat lock_open;
    cv::Mat lock_closed;
    cv::Mat bin;
};

// What the painters draw with, besides the text painter.
struct Look {
    LookColours colours;
    LookIcons icons;
};

struct Skin {
    static constexpr double min_text_scale = 0.8;
    static constexpr double max_text_scale = 1.25;

    std::optional<std::filesystem::path> font; // absent: the game's own font
    int font_index = 0;                        // the face within a collection (.ttc)
    double text_scale = 1.0;                   // multiplies every text height
    Look look;
};

// Reads a skin file. Paths in it are relative to the file's folder. Keys: "font", "font_index",
// "text_scale", "colors" {background, panel, card, text, text_dim, button_idle, lock_on, deprecate_on}
// as "#rrggbb", "icons" {lock_open, lock_closed, bin} as PNG files with alpha; a missing key keeps
// the game's look. Throws std::invalid_argument naming the file and the key for anything it cannot
// use (an unknown key, a bad colour, a scale out of range, a font that does not load, a bad PNG).
[[nodiscard]] Skin load_skin(const std::filesystem::path& file);

} // namespace gemsight::sim
