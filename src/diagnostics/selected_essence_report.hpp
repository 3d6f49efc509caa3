// What recognition makes of the selected essence on one capture, with every score it weighed: the
// scene, each stat row against every stat template, the buttons against their states, the rarity
// mark and the levels, and the reading a scan would take from them.
#pragma once

#include "scanner/scanner_context.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace gemsight::diagnostics {

// `capture` is the game window's client area in physical pixels. The reading logs what a recognition
// logs; throws what scaling or the layout throws for an unusable size.
[[nodiscard]] nlohmann::ordered_json describe_selected_essence(const cv::Mat& capture,
                                                               const scanner::ScannerContext& ctx);

} // namespace gemsight::diagnostics
