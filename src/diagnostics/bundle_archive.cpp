// Packing a bundle into a zip archive and saving it.
#include "diagnostics/bundle_archive.hpp"

#include "archive/zip.hpp"

#include <chrono>

namespace gemsight::diagnostics {

std::string pack_bundle(const std::vector<BundleFile>& files) {
    std::vector<archive::ZipEntry> entries;
    entries.reserve(files.size());
    for (const auto& file : files) {
        entries.push_back({file.name, file.data});
    }
    return archive::write_zip(entries);
}

SavedBundle save_bundle(const BundleInputs& inputs, DiagnosticsFolder& folder) {
    const auto moment = std::chrono::system_clock::now();
    const std::vector<BundleFile> files = DiagnosticBundle(gather_bundle_sources(inputs)).files();
    SavedBundle saved;
    saved.path = folder.save(pack_bundle(files), moment);
    for (const auto& file : files) {
        saved.files.push_back(file.name);
    }
    return saved;
}

} // namespace gemsight::diagnostics
