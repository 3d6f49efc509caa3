// Writes a zip archive in memory: local headers with the data, then the central directory.
#include "archive/zip.hpp"

#include "archive/zip_format.hpp"

#include <zlib.h>

#include <cstdint>
#include <limits>

namespace gemsight::archive {

namespace {

using namespace format;

constexpr std::uint64_t MAX_32 = std::numeric_limits<std::uint32_t>::max();
// Made by a Unix host, so unzip gives extracted files ordinary permissions (rw-r--r--).
constexpr std::uint16_t VERSION_MADE_BY = (3U << 8) | VERSION_NEEDED;
constexpr std::uint32_t EXTERNAL_ATTRIBUTES = 0100644U << 16;
// Every entry is dated 1980-01-01 00:00, the format's first day: the same entries give the same bytes.
constexpr std::uint16_t DOS_TIME = 0;
constexpr std::uint16_t DOS_DATE = (1 << 5) | 1;

std::string deflate_raw(const ZipEntry& entry) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZipError("cannot start compressing '" + entry.name + "'");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(entry.data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
    stream.avail_in = static_cast<uInt>(entry.data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw ZipError("cannot compress '" + entry.name + "'");
    }
    out.resize(produced);
    return out;
}

struct WrittenEntry {
    std::uint32_t crc;
    std::uint32_t compressed_size;
    std::uint32_t size;
    std::uint32_t offset;
};

void append_common_fields(std::string& out, const ZipEntry& entry, const WrittenEntry& written) {
    append_u16(out, VERSION_NEEDED);
    append_u16(out, FLAG_UTF8_NAME);
    append_u16(out, METHOD_DEFLATED);
    append_u16(out, DOS_TIME);
    append_u16(out, DOS_DATE);
    append_u32(out, written.crc);
    append_u32(out, written.compressed_size);
    append_u32(out, written.size);
    append_u16(out, static_cast<std::uint16_t>(entry.name.size()));
    append_u16(out, 0); // no extra field
}

void check_entry(const ZipEntry& entry) {
    if (entry.name.empty()) {
        throw ZipError("an entry has no name");
    }
    if (entry.name.size() > 0xFFFF) {
        throw ZipError("the entry name '" + entry.name.substr(0, 64) + "...' is too long");
    }
    if (!is_valid_utf8(entry.name)) {
        throw ZipError("the entry name '" + entry.name + "' is not UTF-8");
    }
    // zlib takes lengths as uInt; zip without zip64 holds at most 4 GiB anyway.
    if (entry.data.size() >= MAX_32) {
        throw ZipError("the entry '" + entry.name + "' is too large for a zip archive");
    }
}

} // namespace

std::string write_zip(const std::vector<ZipEntry>& entries) {
    if (entries.size() >= 0xFFFF) {
        throw ZipError("too many entries for a zip archive: " + std::to_string(entries.size()));
    }
    std::string out;
    std::vector<WrittenEntry> written;
    written.reserve(entries.size());
    for (const auto& entry : entries) {
        check_entry(entry);
        const std::string compressed = deflate_raw(entry);
        if (out.size() + LOCAL_HEADER_SIZE + entry.name.size() + compressed.size() >= MAX_32) {
            throw ZipError("the archive would be larger than 4 GiB");
        }
        const WrittenEntry fields{.crc = crc32_of(entry.data),
                                  .compressed_size = static_cast<std::uint32_t>(compressed.size()),
                                  .size = static_cast<std::uint32_t>(entry.data.size()),
                                  .offset = static_cast<std::uint32_t>(out.size())};
        append_u32(out, LOCAL_HEADER_SIGNATURE);
        append_common_fields(out, entry, fields);
        out += entry.name;
        out += compressed;
        written.push_back(fields);
    }
    const std::size_t directory_offset = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        append_u32(out, CENTRAL_HEADER_SIGNATURE);
        append_u16(out, VERSION_MADE_BY);
        append_common_fields(out, entries[i], written[i]);
        append_u16(out, 0); // comment length
        append_u16(out, 0); // disk number
        append_u16(out, 0); // internal attributes
        append_u32(out, EXTERNAL_ATTRIBUTES);
        append_u32(out, written[i].offset);
        out += entries[i].name;
    }
    const std::size_t directory_size = out.size() - directory_offset;
    if (out.size() >= MAX_32) {
        throw ZipError("the archive would be larger than 4 GiB");
    }
    append_u32(out, END_OF_CENTRAL_DIRECTORY_SIGNATURE);
    append_u16(out, 0); // this disk
    append_u16(out, 0); // disk of the central directory
    append_u16(out, static_cast<std::uint16_t>(entries.size()));
    append_u16(out, static_cast<std::uint16_t>(entries.size()));
    append_u32(out, static_cast<std::uint32_t>(directory_size));
    append_u32(out, static_cast<std::uint32_t>(directory_offset));
    append_u16(out, 0); // comment length
    return out;
}

} // namespace gemsight::archive
