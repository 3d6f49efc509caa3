// Replaces a file by another in one step, as the state file's readers need.
#pragma once

#include <filesystem>
#include <system_error>

namespace gemsight::sim {

// Moves `from` over `to`, replacing `to` when it exists. rename(2) on POSIX; on Windows MoveFileExW
// with MOVEFILE_REPLACE_EXISTING (the C runtime's rename refuses an existing target), tried again for
// a moment while a reader has the target open.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

} // namespace gemsight::sim
