// What the logger needs to know about the process's standard streams and files, per operating
// system (stream_is_terminal and process_has_stderr are declared in sinks.hpp).
#pragma once

#include <cstdio>
#include <filesystem>

namespace gemsight::logging {

// Whether the stream is backed by an open file descriptor (a closed console reads as not open).
[[nodiscard]] bool stream_is_open(std::FILE* stream);

// Whether a write to the stream can block for as long as the player likes: a Windows console, where
// a selection (QuickEdit) holds every write until it ends.
[[nodiscard]] bool stream_may_block_writers(std::FILE* stream);

// A console pipe whose reader has gone must make writes fail, not end the process.
void ignore_broken_pipes();

// Opens a log file for appending in binary mode; null on failure with errno set.
[[nodiscard]] std::FILE* open_for_append(const std::filesystem::path& path);

} // namespace gemsight::logging
