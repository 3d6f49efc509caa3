// Reads a zip archive from memory through its central directory. Every size and offset an archive
// states is checked against the bytes really there and against the caller's limits before use, and
// inflating stops at the size the entry declares.
#include "archive/zip.hpp"

#include "archive/zip_format.hpp"

#include <zlib.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>

namespace gemsight::archive {

namespace {

using namespace format;

constexpr std::uint32_t MAX_32 = std::numeric_limits<std::uint32_t>::max();

struct EndOfCentralDirectory {
    std::size_t position;
    std::size_t entry_count;
    std::size_t directory_offset;
    std::size_t directory_size;
};

struct CentralEntry {
    std::string name;
    std::string_view raw_name;
    std::uint16_t method;
    std::uint32_t crc;
    std::size_t compressed_size;
    std::size_t size;
    std::size_t local_offset;
};

std::string quoted(std::string_view name) {
    return "'" + std::string(name.substr(0, 200)) + "'";
}

EndOfCentralDirectory find_end_of_central_directory(std::string_view archive) {
    if (archive.size() < END_OF_CENTRAL_DIRECTORY_SIZE) {
        throw ZipError("not a zip archive: too short");
    }
    // The record ends the archive, followed only by its comment, whose length it states.
    const std::size_t last = archive.size() - END_OF_CENTRAL_DIRECTORY_SIZE;
    const std::size_t first = last > MAX_COMMENT_SIZE ? last - MAX_COMMENT_SIZE : 0;
    for (std::size_t position = last + 1; position-- > first;) {
        if (read_u32(archive, position) != END_OF_CENTRAL_DIRECTORY_SIGNATURE ||
            read_u16(archive, position + 20) != last - position) {
            continue;
        }
        const std::uint16_t this_disk = read_u16(archive, position + 4);
        const std::uint16_t directory_disk = read_u16(archive, position + 6);
        const std::uint16_t entries_on_disk = read_u16(archive, position + 8);
        const std::uint16_t entry_count = read_u16(archive, position + 10);
        const std::uint32_t directory_size = read_u32(archive, position + 12);
        const std::uint32_t directory_offset = read_u32(archive, position + 16);
        const bool zip64_locator =
            position >= ZIP64_END_LOCATOR_SIZE &&
            read_u32(archive, position - ZIP64_END_LOCATOR_SIZE) == ZIP64_END_LOCATOR_SIGNATURE;
        if (zip64_locator || entry_count == 0xFFFF || directory_size == MAX_32 ||
            directory_offset == MAX_32) {
            throw ZipError("zip64 archives are not supported");
        }
        if (this_disk != 0 || directory_disk != 0 || entries_on_disk != entry_count) {
            throw ZipError("archives spanning several disks are not supported");
        }
        if (static_cast<std::size_t>(directory_offset) + directory_size != position) {
            throw ZipError("malformed archive: the central directory is not where the archive says");
        }
        return {position, entry_count, directory_offset, directory_size};
    }
    throw ZipError("not a zip archive, or truncated: no end of central directory record");
}

// Info-ZIP's Unicode path field (0x7075): version 1, the CRC-32 of the plain name, the UTF-8 name.
std::optional<std::string> unicode_path_field(std::string_view extra, std::string_view raw_name) {
    std::size_t cursor = 0;
    while (extra.size() - cursor >= 4) {
        const std::uint16_t id = read_u16(extra, cursor);
        const std::uint16_t length = read_u16(extra, cursor + 2);
        cursor += 4;
        if (length > extra.size() - cursor) {
            return std::nullopt;
        }
        const std::string_view field = extra.substr(cursor, length);
        cursor += length;
        if (id == EXTRA_UNICODE_PATH && field.size() >= 5 && field[0] == 1 &&
            read_u32(field, 1) == crc32_of(raw_name)) {
            return std::string(field.substr(5));
        }
    }
    return std::nullopt;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

std::string entry_name(std::string_view raw_name, std::string_view extra, std::uint16_t flags) {
    std::string name(raw_name);
    if ((flags & FLAG_UTF8_NAME) == 0 && !is_ascii(raw_name)) {
        if (auto unicode = unicode_path_field(extra, raw_name)) {
            name = std::move(*unicode);
        }
    }
    // Without the flag a name is in some DOS code page; a name that is not UTF-8 is refused rather
    // than guessed at.
    if (!is_valid_utf8(name)) {
        throw ZipError("an entry name is not UTF-8");
    }
    if (name.empty()) {
        throw ZipError("malformed archive: an entry has no name");
    }
    return name;
}

std::vector<CentralEntry> read_central_directory(std::string_view archive, const EndOfCentralDirectory& end,
                                                 const ZipLimits& limits) {
    if (end.entry_count > limits.max_entries) {
        throw ZipError("the archive holds " + std::to_string(end.entry_count) + " entries, more than " +
                       std::to_string(limits.max_entries));
    }
    std::vector<CentralEntry> entries;
    entries.reserve(end.entry_count);
    std::set<std::string, std::less<>> names;
    std::size_t total_size = 0;
    const std::string_view directory = archive.substr(end.directory_offset, end.directory_size);
    std::size_t cursor = 0;
    for (std::size_t index = 0; index < end.entry_count; ++index) {
        if (directory.size() - cursor < CENTRAL_HEADER_SIZE ||
            read_u32(directory, cursor) != CENTRAL_HEADER_SIGNATURE) {
            throw ZipError("malformed archive: central directory entry " + std::to_string(index + 1) +
                           " is damaged or missing");
        }
        const std::string_view header = directory.substr(cursor, CENTRAL_HEADER_SIZE);
        const std::uint16_t flags = read_u16(header, 8);
        const std::uint16_t method = read_u16(header, 10);
        const std::uint32_t crc = read_u32(header, 16);
        const std::uint32_t compressed_size = read_u32(header, 20);
        const std::uint32_t size = read_u32(header, 24);
        const std::size_t name_length = read_u16(header, 28);
        const std::size_t extra_length = read_u16(header, 30);
        const std::size_t comment_length = read_u16(header, 32);
        const std::uint16_t disk = read_u16(header, 34);
        const std::uint32_t local_offset = read_u32(header, 42);
        cursor += CENTRAL_HEADER_SIZE;
        if (directory.size() - cursor < name_length + extra_length + comment_length) {
            throw ZipError("malformed archive: central directory entry " + std::to_string(index + 1) +
                           " runs past the directory");
        }
        const std::string_view raw_name = directory.substr(cursor, name_length);
        const std::string_view extra = directory.substr(cursor + name_length, extra_length);
        cursor += name_length + extra_length + comment_length;

        CentralEntry entry{.name = entry_name(raw_name, extra, flags),
                           .raw_name = raw_name,
                           .method = method,
                           .crc = crc,
                           .compressed_size = compressed_size,
                           .size = size,
                           .local_offset = local_offset};
        const std::string name = quoted(entry.name);
        if ((flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) != 0 || method == METHOD_AES) {
            throw ZipError("the entry " + name + " is encrypted");
        }
        if (compressed_size == MAX_32 || size == MAX_32 || local_offset == MAX_32) {
            throw ZipError("zip64 archives are not supported");
        }
        if (disk != 0) {
            throw ZipError("archives spanning several disks are not supported");
        }
        if (method != METHOD_STORED && method != METHOD_DEFLATED) {
            throw ZipError("the entry " + name + " uses compression method " + std::to_string(method) +
                           ", which is not supported (only stored and deflated)");
        }
        if (entry.size > limits.max_entry_bytes) {
            throw ZipError("the entry " + name + " is " + std::to_string(entry.size) + " bytes, more than " +
                           std::to_string(limits.max_entry_bytes));
        }
        total_size += entry.size;
        if (total_size > limits.max_total_bytes) {
            throw ZipError("the archive unpacks to more than " + std::to_string(limits.max_total_bytes) +
                           " bytes");
        }
        if (!names.insert(entry.name).second) {
            throw ZipError("the archive holds " + name + " twice");
        }
        entries.push_back(std::move(entry));
    }
    if (cursor != directory.size()) {
        throw ZipError("malformed archive: the central directory holds more than its entries");
    }
    return entries;
}

// The entry's data as stored, after its local header; everything must lie before the central directory.
std::string_view stored_data(std::string_view archive, const CentralEntry& entry, std::size_t data_end) {
    const std::string name = quoted(entry.name);
    if (entry.local_offset > data_end || data_end - entry.local_offset < LOCAL_HEADER_SIZE ||
        read_u32(archive, entry.local_offset) != LOCAL_HEADER_SIGNATURE) {
        throw ZipError("malformed archive: the local header of " + name + " is damaged or missing");
    }
    const std::string_view header = archive.substr(entry.local_offset, LOCAL_HEADER_SIZE);
    if ((read_u16(header, 6) & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION)) != 0) {
        throw ZipError("the entry " + name + " is encrypted");
    }
    if (read_u16(header, 8) != entry.method) {
        throw ZipError("malformed archive: the headers of " + name + " disagree on its compression");
    }
    const std::size_t name_length = read_u16(header, 26);
    const std::size_t extra_length = read_u16(header, 28);
    const std::size_t data_start = entry.local_offset + LOCAL_HEADER_SIZE + name_length + extra_length;
    if (data_start > data_end || data_end - data_start < entry.compressed_size) {
        throw ZipError("truncated archive: the data of " + name + " is cut short");
    }
    if (archive.substr(entry.local_offset + LOCAL_HEADER_SIZE, name_length) != entry.raw_name) {
        throw ZipError("malformed archive: the headers of " + name + " disagree on its name");
    }
    return archive.substr(data_start, entry.compressed_size);
}

std::string inflate_exactly(std::string_view compressed, const CentralEntry& entry) {
    std::string out(entry.size, '\0');
    char sink = 0;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        throw ZipError("cannot start inflating " + quoted(entry.name));
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.empty() ? &sink : out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // One call: the output buffer is exactly the declared size, so a stream that would produce more
    // stops with no room left instead of growing anything.
    const int result = inflate(&stream, Z_FINISH);
    const auto produced = stream.total_out;
    const auto input_left = stream.avail_in;
    const auto room_left = stream.avail_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END && produced == entry.size) {
        return out;
    }
    if (result == Z_STREAM_END) {
        throw ZipError("malformed archive: " + quoted(entry.name) + " inflates to fewer bytes than declared");
    }
    if (result == Z_BUF_ERROR && room_left == 0 && input_left > 0) {
        throw ZipError("malformed archive: " + quoted(entry.name) + " inflates to more bytes than declared");
    }
    if (result == Z_BUF_ERROR) {
        throw ZipError("truncated archive: the compressed data of " + quoted(entry.name) + " ends early");
    }
    throw ZipError("malformed archive: the compressed data of " + quoted(entry.name) + " is corrupt");
}

} // namespace

std::vector<ZipEntry> read_zip(std::string_view archive, const ZipLimits& limits) {
    const EndOfCentralDirectory end = find_end_of_central_directory(archive);
    const std::vector<CentralEntry> central = read_central_directory(archive, end, limits);
    std::vector<ZipEntry> entries;
    entries.reserve(central.size());
    for (const auto& entry : central) {
        const std::string_view data = stored_data(archive, entry, end.directory_offset);
        std::string content;
        if (entry.method == METHOD_STORED) {
            if (data.size() != entry.size) {
                throw ZipError("malformed archive: the stored entry " + quoted(entry.name) +
                               " has two different sizes");
            }
            content.assign(data);
        } else {
            content = inflate_exactly(data, entry);
        }
        if (crc32_of(content) != entry.crc) {
            throw ZipError("the entry " + quoted(entry.name) + " is damaged: its CRC-32 does not match");
        }
        entries.push_back({entry.name, std::move(content)});
    }
    return entries;
}

} // namespace gemsight::archive
