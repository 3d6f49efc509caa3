// Replacing a file's content so that a crash or a full disk never leaves it half written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace gemsight::settings {

// Called at the named stages of a write ("partial": half the content is in the temporary file;
// "before_rename": all of it is flushed). Tests throw from it to simulate an interrupted write.
using AtomicWriteHook = std::function<void(std::string_view stage)>;

// Writes content to a temporary file beside target ("{target}.tmp-{pid}-{n}"), flushes it to disk,
// renames it over target and flushes the directory. Throws std::system_error on failure; target then
// keeps its old content and the temporary file is removed.
void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook = {});

// True for a name an interrupted atomic write leaves behind: "{name}.tmp-{digits}[-{digits}]", or one
// ending in any of `other_suffixes` (older writers' ".part").
[[nodiscard]] bool is_stale_temporary_name(std::string_view file_name,
                                           std::initializer_list<std::string_view> other_suffixes = {});

// Removes the temporaries (is_stale_temporary_name) that interrupted writes left in `directory`; call it
// before this process writes there. Never throws; a file that cannot be removed is logged and left.
// Returns how many were removed.
std::size_t remove_stale_temporaries(const std::filesystem::path& directory,
                                     std::initializer_list<std::string_view> other_suffixes = {});

} // namespace gemsight::settings
