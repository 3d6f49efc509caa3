// Optional capture defects for robustness tests: sensor noise, a JPEG round trip, a brightness shift.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

namespace gemsight::sim {

struct Degradation {
    double noise_sigma = 0.0; // Gaussian noise per channel; 0 = none
    int jpeg_quality = 0;     // 1..100 re-encodes as JPEG; 0 = none
    int brightness = 0;       // added to every channel, saturating
    std::uint64_t seed = 1;   // the noise is the same for the same seed

    [[nodiscard]] bool none() const { return noise_sigma <= 0.0 && jpeg_quality == 0 && brightness == 0; }
};

// Applies the defects in the order brightness, noise, JPEG. Throws std::invalid_argument for a
// negative sigma or a JPEG quality outside 0..100.
void degrade(cv::Mat& image, const Degradation& degradation);

} // namespace gemsight::sim
