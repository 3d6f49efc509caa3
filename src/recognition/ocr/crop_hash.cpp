// FNV-1a over an image's shape and pixels.
#include "recognition/ocr/crop_hash.hpp"

namespace gemsight::recognition::ocr {

namespace {

constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr std::uint64_t FNV_PRIME = 1099511628211ULL;

void mix(std::uint64_t& hash, const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * FNV_PRIME;
    }
}

void mix_int(std::uint64_t& hash, int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8U),
                                   static_cast<unsigned char>(bits >> 16U),
                                   static_cast<unsigned char>(bits >> 24U)};
    mix(hash, bytes, sizeof bytes);
}

} // namespace

std::uint64_t crop_hash(const cv::Mat& image) {
    std::uint64_t hash = FNV_OFFSET;
    mix_int(hash, image.rows);
    mix_int(hash, image.cols);
    mix_int(hash, image.type());
    const std::size_t row_bytes = static_cast<std::size_t>(image.cols) * image.elemSize();
    for (int y = 0; y < image.rows; ++y) {
        mix(hash, image.ptr<unsigned char>(y), row_bytes);
    }
    return hash;
}

} // namespace gemsight::recognition::ocr
