// A hotkey facility for tests: records what is bound and fires key texts on demand.
#include "platform/fake/fake_hotkey_facility.hpp"

#include "logging/logger.hpp"

#include <exception>

namespace gemsight::platform::fake {

bool FakeHotkeyFacility::bind(const std::string& key, core::HotkeyHandler handler) {
    std::lock_guard lock(mutex_);
    if (refused_.contains(key)) {
        logging::logger().warning(KEY_TAKEN_WARNING, key);
        return false;
    }
    if (!handlers_.contains(key)) {
        order_.push_back(key);
    }
    handlers_[key] = std::move(handler);
    return true;
}

void FakeHotkeyFacility::unbind_all() {
    std::lock_guard lock(mutex_);
    order_.clear();
    handlers_.clear();
}

void FakeHotkeyFacility::refuse(const std::string& key) {
    std::lock_guard lock(mutex_);
    refused_.insert(key);
}

bool FakeHotkeyFacility::press(const std::string& key) {
    core::HotkeyHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto found = handlers_.find(key);
        if (found == handlers_.end()) {
            return false;
        }
        handler = found->second;
    }
    std::exception_ptr failure;
    std::thread press_thread([this, &handler, &key, &failure] {
        {
            std::lock_guard lock(mutex_);
            last_handler_thread_ = std::this_thread::get_id();
        }
        try {
            handler(key);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    press_thread.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

std::vector<std::string> FakeHotkeyFacility::bound_keys() const {
    std::lock_guard lock(mutex_);
    return order_;
}

std::optional<std::thread::id> FakeHotkeyFacility::last_handler_thread() const {
    std::lock_guard lock(mutex_);
    return last_handler_thread_;
}

} // namespace gemsight::platform::fake
