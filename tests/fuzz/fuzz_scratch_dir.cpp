// The fuzz targets' scratch directory: made once with mkdtemp, removed at exit.
#include "fuzz_scratch_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace gemsight::fuzz {

namespace {

class ScratchDir {
public:
    ScratchDir() {
        const std::filesystem::path shm("/dev/shm");
        std::error_code error;
        const auto base =
            std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "gemsight-fuzz.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a scratch directory under " + base.string());
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace

const std::filesystem::path& scratch_dir() {
    static const ScratchDir dir;
    return dir.path();
}

void write_scratch_file(const std::filesystem::path& file, std::string_view content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace gemsight::fuzz
