// The providers' environment: replaceable until the first provider reads it.
#include "wiring/process_environment.hpp"

#include "platform/native_desktop.hpp"

#include <mutex>
#include <stdexcept>

namespace gemsight::wiring {
namespace {

struct EnvironmentSlot {
    std::mutex mutex;
    ProcessEnvironment environment;
    bool read = false;
};

EnvironmentSlot& slot() {
    static EnvironmentSlot instance;
    return instance;
}

} // namespace

void set_process_environment(ProcessEnvironment environment) {
    auto& s = slot();
    const std::lock_guard lock(s.mutex);
    if (s.read) {
        throw std::logic_error("The process environment is already in use by the providers");
    }
    s.environment = std::move(environment);
}

const ProcessEnvironment& detail::process_environment() {
    auto& s = slot();
    const std::lock_guard lock(s.mutex);
    s.read = true;
    return s.environment;
}

std::shared_ptr<platform::Desktop> get_desktop() {
    static const std::shared_ptr<platform::Desktop> desktop = [] {
        const auto& environment = detail::process_environment();
        return environment.make_desktop ? environment.make_desktop() : platform::create_native_desktop();
    }();
    return desktop;
}

} // namespace gemsight::wiring
