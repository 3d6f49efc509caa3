// Standard Base64 (RFC 4648, section 4): the data-URI encoder, the same on every platform.
#include "imaging/image_utils.hpp"

#include <array>

namespace gemsight::imaging {

namespace {

constexpr std::array<char, 64> ALPHABET = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                           'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
                                           'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
                                           'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z',
                                           '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '/'};

char sextet(std::uint32_t group, int shift) {
    return ALPHABET[(group >> shift) & 0x3FU];
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3));
    const std::size_t whole = bytes.size() - bytes.size() % 3;
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                                    std::uint32_t{bytes[i + 2]};
        text += sextet(group, 18);
        text += sextet(group, 12);
        text += sextet(group, 6);
        text += sextet(group, 0);
    }
    // The last one or two bytes make two or three characters, padded with "=" to four.
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{bytes[whole]} << 16;
        if (rest == 2) {
            group |= std::uint32_t{bytes[whole + 1]} << 8;
        }
        text += sextet(group, 18);
        text += sextet(group, 12);
        text += rest == 2 ? sextet(group, 6) : '=';
        text += '=';
    }
    return text;
}

} // namespace gemsight::imaging
