// Reading and checking a skin file.
#include "sim/render/skin.hpp"

#include "core/utf8_path.hpp"
#include "sim/render/text_painter.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::sim {
namespace {

constexpr int max_icon_side = 1024;

class SkinReader {
public:
    explicit SkinReader(std::filesystem::path file) : file_(std::move(file)), folder_(file_.parent_path()) {}

    Skin read() {
        const nlohmann::json root = parse();
        if (!root.is_object()) {
            fail("the skin must be a JSON object");
        }
        Skin skin;
        for (const auto& [key, value] : root.items()) {
            if (key == "font") {
                skin.font = existing_file(key, value);
            } else if (key == "font_index") {
                if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
                    value.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                    fail_key(key, "expected a face number from 0, got " + value.dump());
                }
                skin.font_index = value.get<int>();
            } else if (key == "text_scale") {
                skin.text_scale = text_scale(key, value);
            } else if (key == "colors") {
                read_colours(value, skin.look.colours);
            } else if (key == "icons") {
                read_icons(value, skin.look.icons);
            } else {
                fail_key(key, "unknown key");
            }
        }
        check_font(skin);
        return skin;
    }

private:
    [[noreturn]] void fail(const std::string& message) const {
        throw std::invalid_argument("skin " + core::utf8_text(file_) + ": " + message);
    }
    [[noreturn]] void fail_key(const std::string& key, const std::string& message) const {
        fail("key '" + key + "': " + message);
    }

    nlohmann::json parse() const {
        std::ifstream in(file_, std::ios::binary);
        if (!in) {
            throw std::invalid_argument("skin file not found or unreadable: " + core::utf8_text(file_));
        }
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            return nlohmann::json::parse(text);
        } catch (const nlohmann::json::parse_error& e) {
            fail(std::string("not valid JSON: ") + e.what());
        }
    }

    // A file named relative to the skin's folder (or absolute), which must exist.
    std::filesystem::path existing_file(const std::string& key, const nlohmann::json& value) const {
        if (!value.is_string() || value.get<std::string>().empty()) {
            fail_key(key, "expected a file name, got " + value.dump());
        }
        const std::filesystem::path path = folder_ / core::utf8_path(value.get<std::string>());
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            fail_key(key, "file not found: " + core::utf8_text(path));
        }
        return path;
    }

    double text_scale(const std::string& key, const nlohmann::json& value) const {
        if (!value.is_number()) {
            fail_key(key, "expected a number, got " + value.dump());
        }
        const double scale = value.get<double>();
        if (!(scale >= Skin::min_text_scale && scale <= Skin::max_text_scale)) {
            fail_key(key, "must be between 0.8 and 1.25, got " + value.dump());
        }
        return scale;
    }

    void read_colours(const nlohmann::json& colours, LookColours& out) const {
        if (!colours.is_object()) {
            fail_key("colors", "expected an object of \"#rrggbb\" colours, got " + colours.dump());
        }
        const std::array<std::pair<const char*, cv::Scalar*>, 8> targets{
            {{"background", &out.background},
             {"panel", &out.panel},
             {"card", &out.card},
             {"text", &out.text},
             {"text_dim", &out.text_dim},
             {"button_idle", &out.button_idle},
             {"lock_on", &out.lock_on},
             {"deprecate_on", &out.deprecate_on}}};
        for (const auto& [key, value] : colours.items()) {
            const std::string name = "colors." + key;
            cv::Scalar* target = nullptr;
            for (const auto& [known, slot] : targets) {
                if (key == known) {
                    target = slot;
                }
            }
            if (target == nullptr) {
                fail_key(name, "unknown colour");
            }
            *target = colour(name, value);
        }
    }

    // "#rrggbb" as a BGR scalar.
    cv::Scalar colour(const std::string& key, const nlohmann::json& value) const {
        const std::string text = value.is_string() ? value.get<std::string>() : std::string();
        const auto hex_digit = [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        };
        bool valid = text.size() == 7 && text[0] == '#';
        for (std::size_t i = 1; valid && i < text.size(); ++i) {
            valid = hex_digit(text[i]);
        }
        if (!valid) {
            fail_key(key, "expected a colour as \"#rrggbb\", got " + value.dump());
        }
        const auto channel = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
        return {static_cast<double>(channel(5)), static_cast<double>(channel(3)),
                static_cast<double>(channel(1))};
    }

    void read_icons(const nlohmann::json& icons, LookIcons& out) const {
        if (!icons.is_object()) {
            fail_key("icons", "expected an object of PNG file names, got " + icons.dump());
        }
        for (const auto& [key, value] : icons.items()) {
            const std::string name = "icons." + key;
            cv::Mat* target = key == "lock_open"     ? &out.lock_open
                              : key == "lock_closed" ? &out.lock_closed
                              : key == "bin"         ? &out.bin
                                                     : nullptr;
            if (target == nullptr) {
                fail_key(name, "unknown icon");
            }
            *target = icon(name, existing_file(name, value));
        }
    }

    // An 8-bit BGRA picture from a PNG file that has an alpha channel.
    cv::Mat icon(const std::string& key, const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        static constexpr std::array<std::uint8_t, 8> png_signature{0x89, 'P',  'N',  'G',
                                                                   '\r', '\n', 0x1a, '\n'};
        if (bytes.size() < png_signature.size() ||
            !std::equal(png_signature.begin(), png_signature.end(), bytes.begin())) {
            fail_key(key, "not a PNG file: " + core::utf8_text(path));
        }
        cv::Mat image;
        try {
            image = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
        } catch (const cv::Exception&) {
            image.release();
        }
        if (image.empty()) {
            fail_key(key, "cannot decode the PNG file " + core::utf8_text(path));
        }
        if (image.channels() != 4) {
            fail_key(key, "the PNG file has no alpha channel: " + core::utf8_text(path));
        }
        if (image.cols > max_icon_side || image.rows > max_icon_side) {
            fail_key(key, "the picture is larger than " + std::to_string(max_icon_side) + " x " +
                              std::to_string(max_icon_side) + ": " + core::utf8_text(path));
        }
        if (image.depth() != CV_8U) {
            image.convertTo(image, CV_8U, 1.0 / 257.0);
        }
        return image;
    }

    // The font (or the game's own with another face) must load, with the face asked for.
    void check_font(const Skin& skin) const {
        if (!skin.font && skin.font_index == 0) {
            return;
        }
        const std::filesystem::path font = skin.font.value_or(default_font_path);
        if (!TextPainter::can_load(font, skin.font_index)) {
            if (skin.font_index != 0 && TextPainter::can_load(font, 0)) {
                fail_key("font_index", "the font has no face " + std::to_string(skin.font_index) + ": " +
                                           core::utf8_text(font));
            }
            fail_key("font", "not a TrueType/OpenType font FreeType can load: " + core::utf8_text(font));
        }
    }

    std::filesystem::path file_;
    std::filesystem::path folder_;
};

} // namespace

Skin load_skin(const std::filesystem::path& file) {
    return SkinReader(file).read();
}

} // namespace gemsight::sim
