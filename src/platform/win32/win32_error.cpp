// Failed Win32 calls: the system's message for an error code, logged where the call failed.
#include "platform/win32/win32_error.hpp"

#include "logging/logger.hpp"
#include "platform/win32/win32_text.hpp"

#include <windows.h>

#include <fmt/format.h>

#include <memory>

namespace gemsight::platform::win32 {

namespace {

struct LocalFreeDeleter {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

} // namespace

std::string error_text(unsigned long error_code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error_code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(buffer);
    if (length == 0 || buffer == nullptr) {
        return fmt::format("unknown error {}", error_code);
    }
    std::string text = to_utf8(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string describe_failure(std::string_view call, unsigned long error_code) {
    return fmt::format("{} failed: {} (error {})", call, error_text(error_code), error_code);
}

void throw_error(std::string_view call, unsigned long error_code) {
    std::string message = describe_failure(call, error_code);
    logging::logger().error("{}", message);
    throw PlatformError(std::move(message));
}

void throw_last_error(std::string_view call) {
    throw_error(call, GetLastError());
}

void warn_last_error(std::string_view call) {
    logging::logger().warning("{}", describe_failure(call, GetLastError()));
}

} // namespace gemsight::platform::win32
