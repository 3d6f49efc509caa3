// The window command's state file: the whole model, replaced atomically so readers never see half.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace gemsight::sim {

// Writes `state` to a temporary file beside `path`, then renames it over `path`. Throws
// std::runtime_error naming the file when it cannot be written; `path` is then left as it was.
void write_state_file(const std::filesystem::path& path, const nlohmann::ordered_json& state);

} // namespace gemsight::sim
