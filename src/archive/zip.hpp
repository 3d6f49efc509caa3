// Zip archives in memory: a writer (deflate, CRC-32, UTF-8 names) and a bounded, strict reader.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::archive {

// One file of an archive: its name inside the archive (UTF-8, '/' between folders) and its bytes.
struct ZipEntry {
    std::string name;
    std::string data;
};

// Anything the reader refuses, or an entry the writer cannot store; the message says which entry and why.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An archive of the entries in their order, each deflated, names flagged as UTF-8. Throws ZipError for
// an empty or non-UTF-8 name, more than 65535 entries, or sizes and offsets past 4 GiB (no zip64).
[[nodiscard]] std::string write_zip(const std::vector<ZipEntry>& entries);

// What a reader accepts at most. Checked before anything is inflated, and again while inflating:
// the sizes an archive declares are never trusted.
struct ZipLimits {
    std::size_t max_entries;
    std::size_t max_entry_bytes; // uncompressed size of one entry
    std::size_t max_total_bytes; // uncompressed size of all entries together
};

// The entries of an archive, in central-directory order (folder entries, names ending in '/', included
// with empty data). Supports stored and deflated entries. Throws ZipError for anything malformed or
// truncated, encrypted entries, zip64, spanned archives, unsupported methods, a CRC mismatch,
// duplicate or non-UTF-8 names, and anything over the limits.
[[nodiscard]] std::vector<ZipEntry> read_zip(std::string_view archive, const ZipLimits& limits);

} // namespace gemsight::archive
