// Native sound of a Windows build: PlaySoundW.
#include "platform/native_sound_output.hpp"

#include "platform/win32/win32_sound_output.hpp"

namespace gemsight::platform {

std::shared_ptr<SoundOutput> create_native_sound_output() {
    return std::make_shared<win32::Win32SoundOutput>();
}

} // namespace gemsight::platform
