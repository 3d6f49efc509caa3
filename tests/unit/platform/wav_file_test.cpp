#include "platform/wav_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace gemsight::platform {
namespace {

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFU));
    out.push_back(static_cast<char>(value >> 8U));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFFU));
    put16(out, static_cast<std::uint16_t>(value >> 16U));
}

std::string fmt_chunk(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                      bool extensible = false) {
    std::string body;
    put16(body, extensible ? 0xFFFE : tag);
    put16(body, channels);
    put32(body, rate);
    put32(body, rate * channels * bits / 8);
    put16(body, static_cast<std::uint16_t>(channels * bits / 8));
    put16(body, bits);
    if (extensible) {
        put16(body, 22);
        put16(body, bits);
        put32(body, 0);
        put16(body, tag); // the sub-format GUID begins with the plain tag
        body.append(14, '\x01');
    }
    std::string chunk = "fmt ";
    put32(chunk, static_cast<std::uint32_t>(body.size()));
    return chunk + body;
}

std::string chunk(const std::string& id, const std::string& body, std::uint32_t declared_size = 0) {
    std::string out = id;
    put32(out, declared_size ? declared_size : static_cast<std::uint32_t>(body.size()));
    out += body;
    if (declared_size == 0 && body.size() % 2 == 1) {
        out.push_back('\0');
    }
    return out;
}

std::string riff(const std::string& chunks) {
    std::string out = "RIFF";
    put32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

WavInfo read(const std::string& bytes) {
    std::istringstream in(bytes);
    return read_wav_info(in);
}

TEST(WavFile, ReadsFormatAndDataPlacement) {
    // 16-bit mono with an odd-sized chunk before the data, which WAV pads to an even size.
    const std::string plain =
        riff(fmt_chunk(1, 1, 22050, 16) + chunk("LIST", "abc") + chunk("data", std::string(10, 'x')));
    const WavInfo info = read(plain);
    EXPECT_EQ(info.format, WavSampleFormat::signed16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sample_rate, 22050U);
    EXPECT_EQ(info.bytes_per_frame, 2);
    EXPECT_EQ(info.data_offset, plain.size() - 10);
    EXPECT_EQ(info.frame_count(), 5U);

    const WavInfo extensible =
        read(riff(fmt_chunk(3, 2, 48000, 32, true) + chunk("data", std::string(16, 'x'))));
    EXPECT_EQ(extensible.format, WavSampleFormat::float32);
    EXPECT_EQ(extensible.frame_count(), 2U);

    EXPECT_EQ(read(riff(fmt_chunk(1, 2, 8000, 8) + chunk("data", "ab"))).format, WavSampleFormat::unsigned8);
    EXPECT_EQ(read(riff(fmt_chunk(1, 1, 8000, 24) + chunk("data", "abc"))).format, WavSampleFormat::signed24);
}

TEST(WavFile, ADataChunkLongerThanTheFileIsCutToWholeFrames) {
    const WavInfo info = read(riff(fmt_chunk(1, 1, 8000, 16) + chunk("data", std::string(7, 'x'), 1000)));
    EXPECT_EQ(info.data_size, 6U);
}

TEST(WavFile, RefusesWhatItCannotPlay) {
    const std::string data = chunk("data", "abcd");
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"", "not a WAV file"},
        {std::string("RIFF\x04\0\0\0AVI ", 12), "not a WAV file"},
        {riff(data), "WAV file has no format chunk"},
        {riff(fmt_chunk(1, 1, 8000, 16)), "WAV file has no data chunk"},
        {riff(fmt_chunk(1, 1, 8000, 12) + data), "unsupported WAV sample size: 12 bits"},
        {riff(fmt_chunk(2, 1, 8000, 4) + data), "unsupported WAV encoding: format 2, 4 bits"},
        {riff(fmt_chunk(1, 0, 8000, 16) + data), "WAV format chunk is inconsistent"},
        {riff(std::string("fmt \x10\0\0\0\x01\0", 10)), "WAV format chunk is truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            (void)read(c.bytes);
            FAIL() << "expected an error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
}

TEST(WavFile, TheShippedCuesArePlayable) {
    for (const char* name : {"enable.wav", "disable.wav"}) {
        const WavInfo info =
            read_wav_info(std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "resources/sounds" / name);
        EXPECT_GT(info.frame_count(), 0U) << name;
    }
    EXPECT_THROW((void)read_wav_info(std::filesystem::path("/nonexistent/cue.wav")), std::runtime_error);
}

} // namespace
} // namespace gemsight::platform
