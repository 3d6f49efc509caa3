// Where Gemsight finds its own files and writes the user's: the root and resource directories.
//
// The root directory holds config.json, logs/, screenshots/ and resources/ (data, assets, images);
// the resource directory holds the program's packaged files (templates/, sounds/, webui_dist/).
// An installed tree and a build tree look the same: the executable with `resources` beside it
// (the build tree's bin/resources is a link to the source tree's resources/).
#pragma once

#include <filesystem>
#include <optional>

namespace gemsight::config {

struct AppDirectories {
    std::filesystem::path root;
    std::filesystem::path resources;
};

// Root = the executable's directory when `resources` lies beside it; otherwise the source tree
// the program was built from (a test program deep in the build tree), when that has `resources`;
// otherwise the executable's directory all the same. The resource directory is root/resources.
[[nodiscard]] AppDirectories
resolve_directories(const std::filesystem::path& executable_path,
                    const std::optional<std::filesystem::path>& source_tree_root);

// The running program's file, links followed.
[[nodiscard]] std::filesystem::path executable_path();

// Fixed on the first call; absolute. These only build paths and never create anything.
[[nodiscard]] const std::filesystem::path& get_root_dir();
[[nodiscard]] const std::filesystem::path& get_resource_dir();
[[nodiscard]] std::filesystem::path get_config_path();
[[nodiscard]] std::filesystem::path get_logs_dir();
[[nodiscard]] std::filesystem::path get_screenshots_dir();
// Scan reports, one JSON and one CSV file per run.
[[nodiscard]] std::filesystem::path get_reports_dir();

} // namespace gemsight::config
