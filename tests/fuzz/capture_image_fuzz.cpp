// Fuzz target: an image file through what `gemsight-tool recognize` does before judging it: decoding
// and the size check that refuses shapes no game window has.
#include "gemsight_tool/capture_size_check.hpp"
#include "imaging/image_utils.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const cv::Mat capture = gemsight::imaging::load_image(std::span<const std::uint8_t>(data, size));
        gemsight::tool::check_capture_size(capture);
        if (capture.empty() || capture.cols <= 0 || capture.rows <= 0) {
            std::abort(); // an accepted capture has pixels
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
