// A private scratch directory for fuzz targets whose surface reads files, removed when the process ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace gemsight::fuzz {

// Created on the first call (in memory under /dev/shm when it exists, else the temp directory), the
// same directory afterwards.
[[nodiscard]] const std::filesystem::path& scratch_dir();

// Replaces `name` in the scratch directory with exactly `content`.
void write_scratch_file(const std::filesystem::path& file, std::string_view content);

} // namespace gemsight::fuzz
