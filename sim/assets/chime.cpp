// Deterministic sine chimes and their WAV encoding.
#include "sim/assets/chime.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

namespace gemsight::sim {
namespace {

// Little-endian writer over a buffer sized up front.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t size) : bytes_(size, 0) {}
    void u16(std::uint32_t value) {
        bytes_.at(position_++) = static_cast<std::uint8_t>(value & 0xFFU);
        bytes_.at(position_++) = static_cast<std::uint8_t>((value >> 8U) & 0xFFU);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFFU);
        u16(value >> 16U);
    }
    void tag(const char* text) {
        for (int i = 0; i < 4; ++i) {
            bytes_.at(position_++) = static_cast<std::uint8_t>(text[i]);
        }
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

std::vector<std::int16_t> synthesise_chime(const std::vector<ChimeNote>& notes, int sample_rate) {
    if (sample_rate <= 0) {
        throw std::invalid_argument("sample rate must be positive");
    }
    constexpr double amplitude = 0.45 * 32767.0;
    constexpr double attack_s = 0.006;
    std::vector<std::int16_t> samples;
    for (const auto& note : notes) {
        const int count = static_cast<int>(std::lround(note.duration_s * sample_rate));
        for (int i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / sample_rate;
            const double attack = std::min(1.0, t / attack_s);
            const double remaining = static_cast<double>(count - i) / count;
            // Exponential decay, pulled to zero at the note's end so notes join without a click.
            const double envelope =
                attack * std::exp(-4.0 * t / note.duration_s) * std::min(1.0, remaining * 8.0);
            const double value =
                amplitude * envelope * std::sin(2.0 * std::numbers::pi * note.frequency_hz * t);
            samples.push_back(static_cast<std::int16_t>(std::lround(value)));
        }
    }
    return samples;
}

std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples, int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    ByteWriter out(44 + data_bytes);
    out.tag("RIFF");
    out.u32(36 + data_bytes);
    out.tag("WAVE");
    out.tag("fmt ");
    out.u32(16);                                          // PCM format chunk size
    out.u16(1);                                           // PCM
    out.u16(1);                                           // mono
    out.u32(static_cast<std::uint32_t>(sample_rate));     // samples per second
    out.u32(static_cast<std::uint32_t>(sample_rate) * 2); // bytes per second
    out.u16(2);                                           // block align
    out.u16(16);                                          // bits per sample
    out.tag("data");
    out.u32(data_bytes);
    for (const auto sample : samples) {
        out.u16(static_cast<std::uint16_t>(sample));
    }
    return out.take();
}

std::vector<std::uint8_t> enable_cue_wav() {
    return encode_wav(synthesise_chime({{1046.5, 0.12}, {1568.0, 0.22}}));
}

std::vector<std::uint8_t> disable_cue_wav() {
    return encode_wav(synthesise_chime({{784.0, 0.12}, {523.25, 0.22}}));
}

std::vector<std::filesystem::path> write_sound_cues(const std::filesystem::path& sounds_dir) {
    std::filesystem::create_directories(sounds_dir);
    const auto enable = sounds_dir / "enable.wav";
    const auto disable = sounds_dir / "disable.wav";
    write_file(enable, enable_cue_wav());
    write_file(disable, disable_cue_wav());
    return {enable, disable};
}

} // namespace gemsight::sim
