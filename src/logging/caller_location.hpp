// CallerLocation: the source location of a logging call, std::source_location where the library has it.
//
// Clang before 15 lacks the builtin that libstdc++'s std::source_location needs; there the same
// interface is built from the older __builtin_FILE / __builtin_LINE / __builtin_FUNCTION, which
// also report the caller when used as default arguments.
#pragma once

#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

#include <cstdint>

namespace gemsight::logging {

#if defined(__cpp_lib_source_location)
using CallerLocation = std::source_location;
#else
class CallerLocation {
public:
    static constexpr CallerLocation current(const char* file = __builtin_FILE(),
                                            const char* function = __builtin_FUNCTION(),
                                            std::uint_least32_t line = __builtin_LINE(),
                                            std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        CallerLocation location;
        location.file_ = file;
        location.function_ = function;
        location.line_ = line;
        location.column_ = column;
        return location;
    }

    [[nodiscard]] constexpr const char* file_name() const noexcept { return file_; }
    [[nodiscard]] constexpr const char* function_name() const noexcept { return function_; }
    [[nodiscard]] constexpr std::uint_least32_t line() const noexcept { return line_; }
    [[nodiscard]] constexpr std::uint_least32_t column() const noexcept { return column_; }

private:
    const char* file_ = "";
    const char* function_ = "";
    std::uint_least32_t line_ = 0;
    std::uint_least32_t column_ = 0;
};
#endif

} // namespace gemsight::logging
