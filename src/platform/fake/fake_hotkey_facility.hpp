// A hotkey facility for tests: records what is bound and fires key texts on demand.
#pragma once

#include "platform/hotkey_facility.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gemsight::platform::fake {

class FakeHotkeyFacility final : public HotkeyFacility {
public:
    bool bind(const std::string& key, core::HotkeyHandler handler) override;
    void unbind_all() override;

    // Keys whose bind() should fail, as a key held by another program does.
    void refuse(const std::string& key);
    // Runs the handler bound to `key` on a thread of the facility, as a key press would, and waits
    // for it to return; an error from the handler is passed on. False when the key is not bound.
    bool press(const std::string& key);

    // Bound keys in the order they were bound.
    [[nodiscard]] std::vector<std::string> bound_keys() const;
    // The thread the last handler ran on.
    [[nodiscard]] std::optional<std::thread::id> last_handler_thread() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> order_;
    std::map<std::string, core::HotkeyHandler> handlers_;
    std::set<std::string> refused_;
    std::optional<std::thread::id> last_handler_thread_;
};

} // namespace gemsight::platform::fake
