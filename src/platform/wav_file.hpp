// The layout of a WAV file: its sample format and where its sample data lies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>

namespace gemsight::platform {

enum class WavSampleFormat { unsigned8, signed16, signed24, signed32, float32 };

struct WavInfo {
    WavSampleFormat format = WavSampleFormat::signed16;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bytes_per_frame = 0;
    std::uint64_t data_offset = 0; // from the start of the file
    std::uint64_t data_size = 0;   // bytes of sample data, whole frames only

    [[nodiscard]] std::uint64_t frame_count() const {
        return bytes_per_frame ? data_size / bytes_per_frame : 0;
    }
};

// Reads the RIFF/WAVE header: PCM (8, 16, 24 or 32 bit) or 32-bit float, plain or extensible. Throws
// std::runtime_error saying what is wrong for anything else, a truncated header or a missing chunk.
// A data chunk longer than the file is cut to what the file holds.
[[nodiscard]] WavInfo read_wav_info(std::istream& in);
[[nodiscard]] WavInfo read_wav_info(const std::filesystem::path& path);

} // namespace gemsight::platform
