// Capture defects applied to a rendered frame.
#include "sim/render/degradation.hpp"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <stdexcept>
#include <vector>

namespace gemsight::sim {

void degrade(cv::Mat& image, const Degradation& degradation) {
    if (degradation.noise_sigma < 0.0) {
        throw std::invalid_argument("noise sigma must not be negative");
    }
    if (degradation.jpeg_quality < 0 || degradation.jpeg_quality > 100) {
        throw std::invalid_argument("JPEG quality must be between 1 and 100 (0 turns it off)");
    }
    if (degradation.brightness != 0) {
        image.convertTo(image, -1, 1.0, degradation.brightness);
    }
    if (degradation.noise_sigma > 0.0) {
        cv::Mat noise(image.size(), CV_16SC3);
        cv::RNG rng(degradation.seed);
        rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(degradation.noise_sigma));
        cv::Mat wide;
        image.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(image, CV_8UC3);
    }
    if (degradation.jpeg_quality > 0) {
        std::vector<std::uint8_t> buffer;
        cv::imencode(".jpg", image, buffer, {cv::IMWRITE_JPEG_QUALITY, degradation.jpeg_quality});
        image = cv::imdecode(buffer, cv::IMREAD_COLOR);
    }
}

} // namespace gemsight::sim
