// Sound cues on Windows through PlaySoundW (SND_FILENAME | SND_ASYNC).
#include "platform/win32/win32_sound_output.hpp"

#include "core/utf8_path.hpp"

#include "logging/logger.hpp"

#include <windows.h>

#include <mmsystem.h>

namespace gemsight::platform::win32 {

void Win32SoundOutput::play_file(const std::filesystem::path& path, PlaybackListener on_done) {
    PlaybackReport report{.path = path};
    // SND_NODEFAULT: a file that cannot be played is a failure, not the system's default beep.
    if (PlaySoundW(path.wstring().c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) == 0) {
        report.outcome = PlaybackOutcome::failed;
        // PlaySoundW gives no reason of its own: a missing device, an unreadable or non-WAV file.
        report.error = "PlaySoundW could not play the file";
        logging::logger().debug("{}: {}", core::utf8_text(path), report.error);
    }
    if (on_done) {
        on_done(report);
    }
}

} // namespace gemsight::platform::win32
