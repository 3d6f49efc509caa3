// A diagnostic bundle made, packed and saved in one step, as the endpoint and gemsight-tool do it.
#pragma once

#include "diagnostics/bundle_sources.hpp"
#include "diagnostics/diagnostic_bundle.hpp"
#include "diagnostics/diagnostics_folder.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace gemsight::diagnostics {

// The files as one zip archive, in their order.
[[nodiscard]] std::string pack_bundle(const std::vector<BundleFile>& files);

struct SavedBundle {
    std::filesystem::path path;
    std::vector<std::string> files; // the names inside, README.txt first
};

// Gathers, packs and saves a bundle under the folder's next free name for now.
SavedBundle save_bundle(const BundleInputs& inputs, DiagnosticsFolder& folder);

} // namespace gemsight::diagnostics
