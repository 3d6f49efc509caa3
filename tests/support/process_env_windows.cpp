// Test environment variables on Windows: the process's own block (what GetEnvironmentStringsW
// reads) and the C runtime's copy (what getenv reads), kept the same.
#include "process_env.hpp"

#include <windows.h>

#include <cstdlib>

namespace gemsight::testing {

namespace {

std::wstring widen(const std::string& text) {
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

} // namespace

void set_environment_variable(const std::string& name, const std::string& value) {
    ::SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
    ::_putenv_s(name.c_str(), value.c_str());
}

void unset_environment_variable(const std::string& name) {
    ::SetEnvironmentVariableW(widen(name).c_str(), nullptr);
    ::_putenv_s(name.c_str(), "");
}

} // namespace gemsight::testing
