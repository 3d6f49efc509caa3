// The zip format's record layouts and little-endian fields, shared by the writer and the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gemsight::archive::format {

inline constexpr std::uint32_t LOCAL_HEADER_SIGNATURE = 0x04034b50;
inline constexpr std::uint32_t CENTRAL_HEADER_SIGNATURE = 0x02014b50;
inline constexpr std::uint32_t END_OF_CENTRAL_DIRECTORY_SIGNATURE = 0x06054b50;
inline constexpr std::uint32_t ZIP64_END_LOCATOR_SIGNATURE = 0x07064b50;

inline constexpr std::size_t LOCAL_HEADER_SIZE = 30;
inline constexpr std::size_t CENTRAL_HEADER_SIZE = 46;
inline constexpr std::size_t END_OF_CENTRAL_DIRECTORY_SIZE = 22;
inline constexpr std::size_t ZIP64_END_LOCATOR_SIZE = 20;
inline constexpr std::size_t MAX_COMMENT_SIZE = 0xFFFF;

inline constexpr std::uint16_t METHOD_STORED = 0;
inline constexpr std::uint16_t METHOD_DEFLATED = 8;
inline constexpr std::uint16_t METHOD_AES = 99;

inline constexpr std::uint16_t FLAG_ENCRYPTED = 0x0001;
inline constexpr std::uint16_t FLAG_STRONG_ENCRYPTION = 0x0040;
inline constexpr std::uint16_t FLAG_UTF8_NAME = 0x0800;

// Version 2.0: deflate and folders.
inline constexpr std::uint16_t VERSION_NEEDED = 20;

inline constexpr std::uint16_t EXTRA_UNICODE_PATH = 0x7075;

[[nodiscard]] inline std::uint16_t read_u16(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

[[nodiscard]] inline std::uint32_t read_u32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(read_u16(bytes, offset)) |
           (static_cast<std::uint32_t>(read_u16(bytes, offset + 2)) << 16);
}

inline void append_u16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void append_u32(std::string& out, std::uint32_t value) {
    append_u16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    append_u16(out, static_cast<std::uint16_t>(value >> 16));
}

// zlib's CRC-32 over any length.
[[nodiscard]] std::uint32_t crc32_of(std::string_view bytes);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

} // namespace gemsight::archive::format
