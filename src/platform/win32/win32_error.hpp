// Failed Win32 calls: the system's message for an error code, logged where the call failed.
#pragma once

#include "platform/desktop.hpp"

#include <string>
#include <string_view>

namespace gemsight::platform::win32 {

// The system's text for an error code (FormatMessageW), without its trailing line break.
[[nodiscard]] std::string error_text(unsigned long error_code);

// "<call> failed: <system text> (error <code>)".
[[nodiscard]] std::string describe_failure(std::string_view call, unsigned long error_code);

// Logs the failure of `call` with GetLastError() at ERROR and throws it as a PlatformError.
[[noreturn]] void throw_last_error(std::string_view call);
// The same for a call that reports its error code itself (HRESULT-free Win32 calls such as
// RegGetValueW return it).
[[noreturn]] void throw_error(std::string_view call, unsigned long error_code);

// Logs the failure of `call` with GetLastError() at WARNING, for failures the caller survives.
void warn_last_error(std::string_view call);

} // namespace gemsight::platform::win32
