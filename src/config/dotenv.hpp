// Reader for `.env` files in the common dotenv syntax.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gemsight::config {

using EnvEntries = std::vector<std::pair<std::string, std::string>>;

// Parses `NAME=value` lines in file order. Blank lines, `#` comments, an `export ` prefix, spaces
// around `=`, single quotes (literal), double quotes (with \n \t \" \\ escapes, may span lines) and
// trailing ` # comments` after unquoted values are handled. Lines that are not assignments are skipped.
[[nodiscard]] EnvEntries parse_dotenv(std::string_view text);

// Reads and parses a `.env` file; empty when the file does not exist. Throws std::runtime_error
// when the file exists but cannot be read.
[[nodiscard]] std::optional<EnvEntries> read_dotenv_file(const std::filesystem::path& path);

} // namespace gemsight::config
