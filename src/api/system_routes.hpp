// The system endpoints: version, exit and opening the logs folder.
#pragma once

#include "server/router.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gemsight::api {

struct SystemRouteDeps {
    // The version text, or nothing when the build carries none.
    std::function<std::optional<std::string>()> version;
    // Runs the exit flow; may wait for a running task, so it runs off the I/O thread.
    std::function<void()> exit_application;
    // The logs directory.
    std::function<std::filesystem::path()> logs_dir;
    // Shows a directory in the system's file manager without waiting; throws on failure.
    std::function<void(const std::filesystem::path&)> open_folder;
};

// GET /version, POST /exit, POST /open_logs_folder, relative to where the group is included ("/api").
[[nodiscard]] server::Router make_system_routes(SystemRouteDeps deps);

// The answer of an endpoint that opens one of the program's folders: the folder `directory` gives
// shown by `open_folder`, an INFO line "已打开{folder_name}：{path}", JSON null; a failure of either is
// logged with "打开{folder_name}时出错：{error}" and thrown on.
[[nodiscard]] server::Response
open_program_folder(const std::function<void(const std::filesystem::path&)>& open_folder,
                    const std::function<std::filesystem::path()>& directory, std::string_view folder_name);

// Shows `directory` in the system's file manager without waiting for it: the shell's "open" action
// (Explorer) on Windows; elsewhere xdg-open (`open` on macOS) started with the directory as its one
// argument, without a shell. Throws std::system_error when it cannot be started.
void open_folder_in_file_manager(const std::filesystem::path& directory);

} // namespace gemsight::api
