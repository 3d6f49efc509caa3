// Fuzz target: zip archives through the reader that profile import and other uploads use. Whatever the
// bytes, the reader either refuses them with ZipError or returns entries within its limits that the
// writer stores and the reader reads back unchanged.
#include "archive/zip.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gemsight::archive;
    constexpr ZipLimits limits{.max_entries = 64, .max_entry_bytes = 1U << 20, .max_total_bytes = 4U << 20};
    std::vector<ZipEntry> entries;
    try {
        entries = read_zip(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    } catch (const ZipError&) {
        return 0;
    }
    std::size_t total = 0;
    for (const auto& entry : entries) {
        total += entry.data.size();
        if (entry.name.empty() || entry.data.size() > limits.max_entry_bytes) {
            std::abort();
        }
    }
    if (entries.size() > limits.max_entries || total > limits.max_total_bytes) {
        std::abort();
    }
    const auto again = read_zip(write_zip(entries), limits);
    if (again.size() != entries.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (again[i].name != entries[i].name || again[i].data != entries[i].data) {
            std::abort();
        }
    }
    return 0;
}
