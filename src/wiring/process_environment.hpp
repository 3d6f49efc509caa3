// What the once-per-process providers are built on: the desktop, the audio service and the settings
// file. The program keeps the defaults; a test replaces them before the first provider call.
//
//   wiring::ProcessEnvironment environment;
//   environment.make_desktop = [desktop] { return desktop; };          // a FakeDesktop
//   environment.config_path = scratch_dir / "config.json";
//   wiring::set_process_environment(std::move(environment));          // before any provider runs
#pragma once

#include "platform/desktop.hpp"
#include "services/audio_service.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace gemsight::wiring {

struct ProcessEnvironment {
    // Default: platform::create_native_desktop().
    std::function<std::shared_ptr<platform::Desktop>()> make_desktop;
    // Default: services::create_default_audio_service().
    std::function<std::shared_ptr<services::AudioService>()> make_audio_service;
    // Default: config.json in the root directory.
    std::optional<std::filesystem::path> config_path;
    // Default: reports/ in the root directory.
    std::optional<std::filesystem::path> reports_dir;
    // Default: the root directory (template profiles live in its profiles/ folder).
    std::optional<std::filesystem::path> profiles_root;
};

// Replaces the environment. Throws std::logic_error once a provider has read it: objects already
// made on the old environment would otherwise be mixed with new ones.
void set_process_environment(ProcessEnvironment environment);

// The desktop every window manager of the process uses; made on first use.
[[nodiscard]] std::shared_ptr<platform::Desktop> get_desktop();

namespace detail {
// The environment as the providers read it; marks it as read.
[[nodiscard]] const ProcessEnvironment& process_environment();
} // namespace detail

} // namespace gemsight::wiring
