// Synthesises the two short sound cues Gemsight plays when an automation starts and stops.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace gemsight::sim {

struct ChimeNote {
    double frequency_hz = 440.0;
    double duration_s = 0.15;
};

inline constexpr int chime_sample_rate = 22050;

// A sequence of sine notes, each with a quick fade-in and a decaying fade-out, as 16-bit PCM mono.
[[nodiscard]] std::vector<std::int16_t> synthesise_chime(const std::vector<ChimeNote>& notes,
                                                         int sample_rate = chime_sample_rate);
// A complete RIFF/WAVE file (PCM, mono, 16 bit) holding the samples.
[[nodiscard]] std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& samples,
                                                   int sample_rate = chime_sample_rate);

// The start cue rises (C6 then G6), the stop cue falls (G5 then C5).
[[nodiscard]] std::vector<std::uint8_t> enable_cue_wav();
[[nodiscard]] std::vector<std::uint8_t> disable_cue_wav();

// Writes enable.wav and disable.wav into `sounds_dir`; returns the paths written.
std::vector<std::filesystem::path> write_sound_cues(const std::filesystem::path& sounds_dir);

} // namespace gemsight::sim
