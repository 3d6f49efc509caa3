// Fuzz target: a request target as the server takes it apart (path and query, percent-decoding), then
// through the route table and the static mounts, whose answers must never leave their directory.
#include "server/router.hpp"
#include "server/static_files.hpp"

#include "fuzz_scratch_dir.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using namespace gemsight::server;

Response ok(const Request&) {
    return Response::null_json();
}

// The shape of the application's table: fixed paths, parameters, groups under prefixes, a WebSocket.
Router make_routes() {
    Router statics;
    statics.get("/weapons", ok).get("/weapons/{weapon_id}", ok).get("/essences/{stat_id}", ok);
    Router api;
    api.get("/version", ok).post("/exit", ok).get("/config", ok).post("/config", ok);
    api.post("/toggle_scanning", ok).get("/screenshot", ok);
    api.include("/static", statics);
    Router routes;
    routes.include("/api", api);
    routes.websocket("/ws/logs/{channel}", nullptr);
    return routes;
}

// A site directory with a page, a subdirectory and a link that points out of it, beside a secret.
struct Site {
    fs::path root;
    fs::path canonical_root;
    StaticMount files_mount;
    StaticMount site_mount;
};

Site make_site() {
    const fs::path base = gemsight::fuzz::scratch_dir();
    Site site;
    site.root = base / "site";
    fs::create_directories(site.root / "assets");
    gemsight::fuzz::write_scratch_file(site.root / "index.html", "<html></html>");
    gemsight::fuzz::write_scratch_file(site.root / "assets" / "app.js", "ok");
    gemsight::fuzz::write_scratch_file(base / "secret.txt", "secret");
    fs::create_directory_symlink(base, site.root / "outside");
    site.canonical_root = fs::canonical(site.root);
    site.files_mount = StaticMount{.prefix = "/api/data", .directory = site.root, .kind = MountKind::files};
    site.site_mount = StaticMount{.prefix = "/", .directory = site.root, .kind = MountKind::site};
    return site;
}

bool inside(const fs::path& root, const fs::path& file) {
    const std::string prefix = root.string() + "/";
    const std::string text = fs::weakly_canonical(file).string();
    return text == root.string() || text.starts_with(prefix);
}

void check_static(const Site& site, const StaticMount& mount, std::string_view raw_path) {
    const auto answer = serve_static(mount, raw_path);
    if (answer && answer->file && !inside(site.canonical_root, *answer->file)) {
        std::abort(); // a file outside the mount's directory was served
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Router routes = make_routes();
    static const Site site = make_site();
    const std::string target(reinterpret_cast<const char*>(data), size);

    // As the connection builds the request.
    const auto question = target.find('?');
    const std::string raw_path = target.substr(0, question);
    if (question != std::string::npos) {
        (void)parse_query(std::string_view(target).substr(question + 1));
    }
    (void)percent_decode(raw_path).value_or(raw_path);

    for (const Method method : {Method::GET, Method::POST, Method::OTHER}) {
        const RouteMatch match = routes.match(method, raw_path);
        if (match.kind == RouteMatch::Kind::found && match.route == nullptr) {
            std::abort();
        }
    }
    (void)routes.match_websocket(raw_path);
    (void)routes.has_path(raw_path);

    const auto resolved = resolve_static_path(site.root, raw_path);
    if (resolved && !inside(site.canonical_root, *resolved)) {
        std::abort(); // a path below the mount named something outside it
    }
    check_static(site, site.files_mount, raw_path);
    check_static(site, site.site_mount, raw_path);
    return 0;
}
