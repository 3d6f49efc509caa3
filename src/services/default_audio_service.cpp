// Until a native sound player exists the cues are only counted.
#include "services/default_audio_service.hpp"

namespace gemsight::services {

std::shared_ptr<AudioService> create_default_audio_service() { return std::make_shared<NullAudioService>(); }

} // namespace gemsight::services
