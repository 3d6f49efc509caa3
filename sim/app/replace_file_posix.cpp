// Replaces a file by another in one step: rename(2).
#include "sim/app/replace_file.hpp"

namespace gemsight::sim {

void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::error_code& error) {
    std::filesystem::rename(from, to, error);
}

} // namespace gemsight::sim
