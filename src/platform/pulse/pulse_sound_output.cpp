// Sound playback through PulseAudio's simple API, on a playback thread of its own.
#include "platform/pulse/pulse_sound_output.hpp"

#include "core/utf8_path.hpp"

#include "platform/wav_file.hpp"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace gemsight::platform::pulse {

namespace {

// Audio queued ahead in the server: small, so a cut-off or the end of a cue is never far behind.
constexpr std::uint32_t TARGET_BUFFER_MS = 100;
// Written per call, and so how often a newer cue is noticed.
constexpr std::uint32_t CHUNK_MS = 20;

struct SimpleFree {
    void operator()(pa_simple* stream) const { pa_simple_free(stream); }
};
using SimplePtr = std::unique_ptr<pa_simple, SimpleFree>;

pa_sample_format_t pulse_format(WavSampleFormat format) {
    switch (format) {
    case WavSampleFormat::unsigned8:
        return PA_SAMPLE_U8;
    case WavSampleFormat::signed16:
        return PA_SAMPLE_S16LE;
    case WavSampleFormat::signed24:
        return PA_SAMPLE_S24LE;
    case WavSampleFormat::signed32:
        return PA_SAMPLE_S32LE;
    case WavSampleFormat::float32:
        return PA_SAMPLE_FLOAT32LE;
    }
    return PA_SAMPLE_INVALID;
}

std::string pulse_error(const std::string& what, int error) {
    return what + ": " + pa_strerror(error);
}

} // namespace

PulseSoundOutput::PulseSoundOutput(std::string server, StartListener on_started)
    : server_(std::move(server)), on_started_(std::move(on_started)) {}

PulseSoundOutput::~PulseSoundOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void PulseSoundOutput::play_file(const std::filesystem::path& path, PlaybackListener on_done) {
    std::optional<Request> replaced;
    {
        std::lock_guard lock(mutex_);
        // A cue that never got to start is cut off like one that is playing.
        replaced = std::exchange(pending_, Request{path, std::move(on_done)});
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { run(); });
        }
    }
    wake_.notify_all();
    if (replaced && replaced->on_done) {
        replaced->on_done(PlaybackReport{.path = replaced->path, .outcome = PlaybackOutcome::cut_off});
    }
}

void PulseSoundOutput::run() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
            if (stopping_) {
                break;
            }
            request = std::move(*pending_);
            pending_.reset();
        }
        PlaybackReport report;
        try {
            report = play(request.path);
        } catch (const std::exception& e) {
            report =
                PlaybackReport{.path = request.path, .outcome = PlaybackOutcome::failed, .error = e.what()};
        }
        if (request.on_done) {
            request.on_done(report);
        }
    }
    // Requests that never started end here, reported as cut off.
    std::optional<Request> leftover;
    {
        std::lock_guard lock(mutex_);
        leftover = std::exchange(pending_, std::nullopt);
    }
    if (leftover && leftover->on_done) {
        leftover->on_done(PlaybackReport{.path = leftover->path, .outcome = PlaybackOutcome::cut_off});
    }
}

bool PulseSoundOutput::interrupted() {
    std::lock_guard lock(mutex_);
    return stopping_ || pending_.has_value();
}

bool PulseSoundOutput::wait_until_interrupted(std::chrono::microseconds limit) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, limit, [this] { return stopping_ || pending_.has_value(); });
}

PlaybackReport PulseSoundOutput::play(const std::filesystem::path& path) {
    PlaybackReport report{.path = path};
    const WavInfo info = read_wav_info(path);
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(info.data_offset));
    if (!in) {
        throw std::runtime_error("cannot read " + core::utf8_text(path));
    }

    const pa_sample_spec sample_format{pulse_format(info.format), info.sample_rate,
                                       static_cast<std::uint8_t>(info.channels)};
    if (!pa_sample_spec_valid(&sample_format)) {
        throw std::runtime_error("the sound system cannot play the format of " + core::utf8_text(path));
    }
    const std::uint32_t bytes_per_ms =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(pa_bytes_per_second(&sample_format) / 1000));
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = bytes_per_ms * TARGET_BUFFER_MS;
    buffer.prebuf = static_cast<std::uint32_t>(-1);
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    SimplePtr stream(pa_simple_new(server_.empty() ? nullptr : server_.c_str(), "Gemsight",
                                   PA_STREAM_PLAYBACK, nullptr, "sound cue", &sample_format, nullptr, &buffer,
                                   &error));
    if (!stream) {
        throw std::runtime_error(pulse_error("cannot connect to the sound server", error));
    }

    const std::size_t chunk_bytes = std::max<std::size_t>(
        info.bytes_per_frame, (bytes_per_ms * CHUNK_MS) / info.bytes_per_frame * info.bytes_per_frame);
    std::vector<char> chunk(chunk_bytes);
    std::uint64_t remaining = info.data_size;
    while (remaining > 0) {
        if (interrupted()) {
            pa_simple_flush(stream.get(), &error);
            report.outcome = PlaybackOutcome::cut_off;
            return report;
        }
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, chunk.size()));
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        const std::size_t whole = got - got % info.bytes_per_frame;
        if (whole == 0) {
            break; // the file ended early: play what there was
        }
        if (pa_simple_write(stream.get(), chunk.data(), whole, &error) < 0) {
            throw std::runtime_error(pulse_error("sound playback failed", error));
        }
        if (report.frames_played == 0 && on_started_) {
            on_started_(path);
        }
        report.frames_played += whole / info.bytes_per_frame;
        remaining -= whole;
        if (whole < want) {
            break;
        }
    }
    // The sound still queued in the server plays out while a newer cue may still cut it off (a null
    // sink holds two seconds, which pa_simple_drain would sit through).
    const pa_usec_t queued_us = pa_simple_get_latency(stream.get(), &error);
    if (queued_us != static_cast<pa_usec_t>(-1) &&
        wait_until_interrupted(std::chrono::microseconds(queued_us))) {
        pa_simple_flush(stream.get(), &error);
        report.outcome = PlaybackOutcome::cut_off;
        return report;
    }
    if (pa_simple_drain(stream.get(), &error) < 0) {
        throw std::runtime_error(pulse_error("sound playback failed", error));
    }
    return report;
}

} // namespace gemsight::platform::pulse
