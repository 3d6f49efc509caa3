// The diagnostic bundle endpoints: POST /diagnostics writes a bundle and answers what it holds,
// POST /open_diagnostics_folder shows the folder (relative to where the group is included, "/api").
#pragma once

#include "diagnostics/bundle_archive.hpp"
#include "server/router.hpp"

#include <filesystem>
#include <functional>

namespace gemsight::api {

struct DiagnosticsRouteDeps {
    // Gathers, packs and saves a bundle; throws when it cannot be saved.
    std::function<diagnostics::SavedBundle()> save_bundle;
    // The folder bundles are saved in.
    std::function<std::filesystem::path()> diagnostics_dir;
    // Shows a directory in the system's file manager without waiting; throws on failure.
    std::function<void(const std::filesystem::path&)> open_folder;
};

// Both change things on the player's machine, so they follow the rule for POSTs: another site's
// page is refused. Writing a bundle captures the game window and may wait for it, so it runs on the
// worker pool. The answer is {"name", "path", "files"}.
[[nodiscard]] server::Router make_diagnostics_routes(DiagnosticsRouteDeps deps);

// Over the process's providers: bundles in the root's diagnostics/, opened with the desktop's opener.
[[nodiscard]] DiagnosticsRouteDeps wired_diagnostics_route_deps();

} // namespace gemsight::api
