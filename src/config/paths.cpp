// Where Gemsight finds its own files and writes the user's: the root and resource directories.
#include "config/paths.hpp"

#include "config/source_tree_root.hpp"

#include <system_error>

namespace gemsight::config {
namespace fs = std::filesystem;

namespace {

bool has_resources(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "resources", ec);
}

AppDirectories directories_at(const fs::path& root) {
    return {root, root / "resources"};
}

const AppDirectories& app_directories() {
    static const AppDirectories directories = [] {
        return resolve_directories(executable_path(), fs::path(built_source_tree_root()));
    }();
    return directories;
}

} // namespace

AppDirectories resolve_directories(const fs::path& executable,
                                   const std::optional<fs::path>& source_tree_root) {
    const fs::path exe_dir = fs::absolute(executable).parent_path().lexically_normal();
    if (has_resources(exe_dir)) {
        return directories_at(exe_dir);
    }
    if (source_tree_root && has_resources(*source_tree_root)) {
        return directories_at(fs::absolute(*source_tree_root).lexically_normal());
    }
    return directories_at(exe_dir);
}

const fs::path& get_root_dir() {
    return app_directories().root;
}
const fs::path& get_resource_dir() {
    return app_directories().resources;
}
fs::path get_config_path() {
    return get_root_dir() / "config.json";
}
fs::path get_logs_dir() {
    return get_root_dir() / "logs";
}
fs::path get_screenshots_dir() {
    return get_root_dir() / "screenshots";
}

fs::path get_reports_dir() {
    return get_root_dir() / "reports";
}

} // namespace gemsight::config
