// Templates cut from the player's own screen: the scene title, a button state and a stat name, each at
// the 1080p logical scale recognition works in, in the shape the shipped templates have.
#pragma once

#include <opencv2/core/mat.hpp>

#include <optional>
#include <string>

namespace gemsight::calibration {

// The names of the templates a profile may hold: the shipped templates' file names (the screen
// templates lie in resources/templates/screenshot/, the stat names in resources/templates/generated/).
inline constexpr const char* ESSENCE_SCENE_TEMPLATE = "武器基质.png";
inline constexpr const char* LOCKED_TEMPLATE = "已锁定.png";
inline constexpr const char* NOT_LOCKED_TEMPLATE = "未锁定.png";
inline constexpr const char* DEPRECATED_TEMPLATE = "已弃用.png";
inline constexpr const char* NOT_DEPRECATED_TEMPLATE = "未弃用.png";
[[nodiscard]] std::string stat_template_name(const std::string& stat_id);

// A cut whose grey spread stays below this shows no ink: a blank area, or another screen's plain
// background, never a title or an icon.
inline constexpr double FLAT_CUT_MAX_STDDEV = 8.0;

// 8-bit grey of a BGR, BGRA or grey capture (a copy).
[[nodiscard]] cv::Mat grey_of(const cv::Mat& image);

// True when the grey image is too flat to serve as a template.
[[nodiscard]] bool is_flat_cut(const cv::Mat& grey);

// The image without `inset_x` columns on each side and `inset_y` rows at top and bottom, so the
// template slides inside the region it is searched in, as the shipped ones do (a copy).
[[nodiscard]] cv::Mat inset_cut(const cv::Mat& image, int inset_x, int inset_y);

// How a stat-name template sits in its row: the rows kept, and the background around the text.
struct StatNameCut {
    int inset_y = 2;   // rows left off at top and bottom of the row region
    int leading = 4;   // columns of background kept before the first ink
    int trailing = 32; // a full glyph past the last ink, so a longer name sharing this start fails
    int right_gap = 2; // columns always left off at the region's right edge
    int contrast = 40; // grey difference from the row's background that counts as ink
};

// The stat-name template of one row crop (grey): from a little left of its ink to a glyph past its
// end, or nothing when the row shows no ink.
[[nodiscard]] std::optional<cv::Mat> stat_name_template(const cv::Mat& row_grey, const StatNameCut& cut = {});

} // namespace gemsight::calibration
