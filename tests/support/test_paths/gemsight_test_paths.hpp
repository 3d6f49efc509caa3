// Where a test or benchmark program finds this build tree's sources and the programs it starts.
//
// The paths are compiled into one generated source per build tree (cmake/GemsightTestPaths.cmake),
// not passed to every test file as definitions, so each test file compiles to the same object in
// every checkout. Programs that link gemsight_test_paths have this header included first in each of
// their files; the macros keep the names test code has always used.
#pragma once

namespace gemsight::test_paths {

// The source tree's root (resources/, tests/ beside it).
const char* source_dir();
// The build tree's root (bin/ inside it).
const char* binary_dir();
// The built programs a test starts as processes.
const char* norvane_sim_path();
const char* gemsight_tool_path();
const char* gemsight_path();

} // namespace gemsight::test_paths

#define GEMSIGHT_SOURCE_DIR ::gemsight::test_paths::source_dir()
#define GEMSIGHT_BINARY_DIR ::gemsight::test_paths::binary_dir()
#define NORVANE_SIM_PATH ::gemsight::test_paths::norvane_sim_path()
#define GEMSIGHT_TOOL_PATH ::gemsight::test_paths::gemsight_tool_path()
#define GEMSIGHT_PATH ::gemsight::test_paths::gemsight_path()
