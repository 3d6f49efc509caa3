// The log file on Windows: programs Gemsight starts (the folder opener, a browser) must not inherit
// its handle.
#include "logging/process_streams.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace gemsight::logging {
namespace {

namespace fs = std::filesystem;

TEST(FileSinkWindows, LogFileHandleIsNotInherited) {
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("gemsight_file_sink_inherit_" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::FILE* file = open_for_append(dir / "log_2025-01-31.log");
    ASSERT_NE(file, nullptr);
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    DWORD flags = 0;
    ASSERT_NE(GetHandleInformation(handle, &flags), 0);
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
    EXPECT_GE(std::fputs("appended\n", file), 0); // still an ordinary appending stream
    std::fclose(file);
    fs::remove_all(dir);
}

} // namespace
} // namespace gemsight::logging
