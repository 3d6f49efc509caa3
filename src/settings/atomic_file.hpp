// Replacing a file's content so that a crash or a full disk never leaves it half written.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace gemsight::settings {

// Called at the named stages of a write ("partial": half the content is in the temporary file;
// "before_rename": all of it is flushed). Tests throw from it to simulate an interrupted write.
using AtomicWriteHook = std::function<void(std::string_view stage)>;

// Writes content to a temporary file beside target, flushes it to disk and renames it over target.
// Throws std::system_error on failure; target then keeps its old content and the temporary file is
// removed.
void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook = {});

} // namespace gemsight::settings
