// One fake desktop and one scratch settings file for the whole test process, installed into the
// providers before their first use.
#pragma once

#include "platform/fake/fake_desktop.hpp"
#include "wiring/process_environment.hpp"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace gemsight::testing {

struct WiringTestEnvironment {
    std::shared_ptr<platform::fake::FakeDesktop> desktop;
    std::filesystem::path scratch_dir;
    std::filesystem::path config_path;

    // Installed once per process; later calls return the same environment.
    static WiringTestEnvironment& get() {
        static WiringTestEnvironment environment = [] {
            WiringTestEnvironment e;
            e.desktop = std::make_shared<platform::fake::FakeDesktop>();
            e.scratch_dir = std::filesystem::temp_directory_path() /
                            ("gemsight-wiring-test-" + std::to_string(::getpid()));
            std::filesystem::create_directories(e.scratch_dir);
            e.config_path = e.scratch_dir / "config.json";
            wiring::set_process_environment({.make_desktop = [desktop = e.desktop] { return desktop; },
                                             .make_audio_service = {},
                                             .config_path = e.config_path});
            return e;
        }();
        return environment;
    }
    ~WiringTestEnvironment() {
        std::error_code ignored;
        if (!scratch_dir.empty()) {
            std::filesystem::remove_all(scratch_dir, ignored);
        }
    }
};

} // namespace gemsight::testing
