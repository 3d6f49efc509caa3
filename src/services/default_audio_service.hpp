// The audio service the running program uses: the two cues from the resource directory, played by
// this build's native sound player.
#pragma once

#include "services/audio_service.hpp"

#include <memory>

namespace gemsight::services {

// Never fails: a missing file or sound server only warns when a cue is played.
[[nodiscard]] std::shared_ptr<AudioService> create_default_audio_service();

} // namespace gemsight::services
