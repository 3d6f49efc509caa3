// The layout of a WAV file: its sample format and where its sample data lies.
#include "platform/wav_file.hpp"

#include "core/utf8_path.hpp"

#include <array>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace gemsight::platform {

namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
           (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8U));
}

template <std::size_t N>
bool read_exact(std::istream& in, std::array<unsigned char, N>& buffer, std::size_t count = N) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(in.gcount()) == count;
}

WavSampleFormat sample_format(std::uint16_t tag, std::uint16_t bits) {
    if (tag == FORMAT_PCM) {
        switch (bits) {
        case 8:
            return WavSampleFormat::unsigned8;
        case 16:
            return WavSampleFormat::signed16;
        case 24:
            return WavSampleFormat::signed24;
        case 32:
            return WavSampleFormat::signed32;
        default:
            break;
        }
        throw std::runtime_error("unsupported WAV sample size: " + std::to_string(bits) + " bits");
    }
    if (tag == FORMAT_FLOAT && bits == 32) {
        return WavSampleFormat::float32;
    }
    throw std::runtime_error("unsupported WAV encoding: format " + std::to_string(tag) + ", " +
                             std::to_string(bits) + " bits");
}

} // namespace

WavInfo read_wav_info(std::istream& in) {
    std::array<unsigned char, 12> riff{};
    if (!read_exact(in, riff) || std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
        std::string(riff.begin() + 8, riff.end()) != "WAVE") {
        throw std::runtime_error("not a WAV file");
    }
    std::optional<WavInfo> info;
    std::uint64_t position = riff.size();
    for (;;) {
        std::array<unsigned char, 8> header{};
        if (!read_exact(in, header)) {
            throw std::runtime_error(info ? "WAV file has no data chunk" : "WAV file has no format chunk");
        }
        position += header.size();
        const std::string id(header.begin(), header.begin() + 4);
        const std::uint64_t size = le32(header.data() + 4);
        if (id == "fmt ") {
            std::array<unsigned char, 40> fmt{};
            if (size < 16 || !read_exact(in, fmt, std::min<std::uint64_t>(size, fmt.size()))) {
                throw std::runtime_error("WAV format chunk is truncated");
            }
            std::uint16_t tag = le16(fmt.data());
            if (tag == FORMAT_EXTENSIBLE) {
                if (size < 40) {
                    throw std::runtime_error("WAV format chunk is truncated");
                }
                tag = le16(fmt.data() + 24); // the sub-format GUID starts with the plain format tag
            }
            WavInfo parsed;
            parsed.channels = le16(fmt.data() + 2);
            parsed.sample_rate = le32(fmt.data() + 4);
            parsed.bytes_per_frame = le16(fmt.data() + 12);
            const std::uint16_t bits = le16(fmt.data() + 14);
            parsed.format = sample_format(tag, bits);
            if (parsed.channels == 0 || parsed.sample_rate == 0 ||
                parsed.bytes_per_frame != parsed.channels * (bits / 8)) {
                throw std::runtime_error("WAV format chunk is inconsistent");
            }
            info = parsed;
            in.seekg(static_cast<std::streamoff>(position + size + (size & 1U)));
        } else if (id == "data") {
            if (!info) {
                throw std::runtime_error("WAV file has no format chunk");
            }
            info->data_offset = position;
            in.seekg(0, std::ios::end);
            const auto end = static_cast<std::uint64_t>(in.tellg());
            const std::uint64_t available = end > position ? end - position : 0;
            const std::uint64_t bytes = std::min(size, available);
            info->data_size = bytes - bytes % info->bytes_per_frame;
            return *info;
        } else {
            in.seekg(static_cast<std::streamoff>(position + size + (size & 1U)));
        }
        if (!in) {
            throw std::runtime_error("WAV file is truncated");
        }
        position += size + (size & 1U);
    }
}

WavInfo read_wav_info(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + core::utf8_text(path));
    }
    return read_wav_info(in);
}

} // namespace gemsight::platform
