// Atomic replacement of the state file: write a sibling, flush it, rename it over the target.
#include "sim/app/state_file.hpp"

#include "sim/app/replace_file.hpp"

#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace gemsight::sim {

void write_state_file(const std::filesystem::path& path, const nlohmann::ordered_json& state) {
    // The same directory keeps the rename atomic; the pid keeps two writers apart.
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << state.dump(2) << '\n';
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write state file " + temporary.string());
        }
    }
    std::error_code error;
    replace_file(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot replace state file " + path.string() + ": " + error.message());
    }
}

} // namespace gemsight::sim
