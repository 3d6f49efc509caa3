// The data-URI Base64 encoder against OpenSSL's EVP_EncodeBlock on byte strings of every kind.
#include "imaging/image_utils.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace gemsight::imaging {
namespace {

std::string openssl_base64(const std::vector<std::uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::vector<std::uint8_t> random_bytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(generator));
    }
    return bytes;
}

TEST(Base64AgainstOpenSsl, SameTextForEveryKindOfInput) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"one zero byte", {0x00}},
        {"two zero bytes", {0x00, 0x00}},
        {"three 0xff bytes", {0xFF, 0xFF, 0xFF}},
        {"bytes that map to + and /", {0xFB, 0xEF, 0xBE, 0xFF}},
        {"high bits in every position", {0x80, 0x40, 0x20, 0x10, 0x08}},
        {"PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
    };
    std::vector<std::uint8_t> every_byte(256);
    for (int i = 0; i < 256; ++i) {
        every_byte[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    cases.emplace_back("every byte value", every_byte);
    // Every remainder of the length modulo 3, at short and at image-like sizes.
    for (const std::size_t size : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 1000U, 1001U, 1002U, 65537U, 1U << 20}) {
        cases.emplace_back("random, " + std::to_string(size) + " bytes", random_bytes(size, 7U + size));
    }
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(base64_encode(bytes), openssl_base64(bytes)) << name;
    }
}

} // namespace
} // namespace gemsight::imaging
