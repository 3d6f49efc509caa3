#include "imaging/image_utils.hpp"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <fstream>
#include <random>

namespace gemsight::imaging {
namespace {

namespace fs = std::filesystem;
using core::Point;
using core::Region;

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("gemsight-imaging-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

cv::Mat gradient_image() {
    cv::Mat image(12, 16, CV_8UC3);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            image.at<cv::Vec3b>(y, x) = {static_cast<uchar>(x * 10), static_cast<uchar>(y * 20), 77};
        }
    }
    return image;
}

std::vector<std::uint8_t> png_bytes(const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(cv::imencode(".png", image, bytes));
    return bytes;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string expect_invalid_argument(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception type: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no exception";
    return {};
}

TEST(LoadImage, ReadsUtf8PathsBytesAndKeepsDecodedImages) {
    TempDir dir;
    const cv::Mat original = gradient_image();
    const auto bytes = png_bytes(original);
    const fs::path path = dir.path() / fs::path(u8"模板_锁定.png");
    write_bytes(path, std::string(bytes.begin(), bytes.end()));

    const cv::Mat from_file = load_image(path);
    EXPECT_EQ(cv::norm(from_file, original, cv::NORM_INF), 0.0);
    const cv::Mat from_bytes = load_image(std::span<const std::uint8_t>(bytes), cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(from_bytes.channels(), 1);

    // A decoded image is handed back as the very same buffer, whatever the flags say.
    const cv::Mat same = load_image(original, cv::IMREAD_GRAYSCALE);
    EXPECT_EQ(same.data, original.data);
    EXPECT_EQ(same.channels(), 3);
}

TEST(LoadImage, UndecodableInputRaisesTheLoadError) {
    TempDir dir;
    write_bytes(dir.path() / "garbage.png", "this is not an image");
    write_bytes(dir.path() / "empty.png", "");
    const std::vector<std::uint8_t> junk{1, 2, 3, 4};
    const std::vector<std::function<void()>> calls{
        [&] { (void)load_image(dir.path() / "garbage.png"); },
        [&] { (void)load_image(dir.path() / "empty.png"); },
        [&] { (void)load_image(std::span<const std::uint8_t>(junk)); },
        [&] { (void)load_image(std::span<const std::uint8_t>()); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(expect_invalid_argument(call), "Failed to load image from the provided input.");
    }
}

TEST(LoadImage, DecodesTheCaptureFormatsAndRefusesEveryOther) {
    const cv::Mat original = gradient_image();
    for (const char* ext : {".png", ".jpg", ".bmp"}) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(cv::imencode(ext, original, bytes)) << ext;
        const cv::Mat decoded = load_image(std::span<const std::uint8_t>(bytes));
        EXPECT_EQ(decoded.size(), original.size()) << ext;
    }

    // A real WebP and a valid 2x2 PPM, both of which OpenCV would decode, are no capture format.
    std::vector<std::uint8_t> encoded_webp;
    ASSERT_TRUE(cv::imencode(".webp", original, encoded_webp));
    const std::string webp(encoded_webp.begin(), encoded_webp.end());
    std::string ppm = "P6\n2 2\n255\n";
    ppm.append(12, '\x40');
    // So are a bare PNG signature cut short and a TIFF header.
    const std::vector<std::string> refused{ppm, webp, std::string("\x89PNG\r\n", 6),
                                           std::string("II*\0\x08\0\0\0", 8)};
    for (const auto& text : refused) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        EXPECT_EQ(expect_invalid_argument([&] { (void)load_image(std::span<const std::uint8_t>(bytes)); }),
                  "Failed to load image from the provided input.")
            << text.substr(0, 4);
    }
}

TEST(LoadImage, UnreadablePathsRaiseTheFileError) {
    TempDir dir;
    for (const fs::path& path : {dir.path() / u8"缺失.png", dir.path()}) {
        EXPECT_THROW((void)load_image(path), fs::filesystem_error) << path;
    }
}

TEST(ToGrayImage, ConvertsByChannelCount) {
    const cv::Mat bgr = gradient_image();
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    cv::Mat expected;
    cv::cvtColor(bgr, expected, cv::COLOR_BGR2GRAY);

    EXPECT_EQ(cv::norm(to_gray_image(bgr), expected, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(to_gray_image(bgra), expected, cv::NORM_INF), 0.0);
    const cv::Mat gray = expected.clone();
    EXPECT_EQ(to_gray_image(gray).data, gray.data);

    const cv::Mat two_channels(4, 4, CV_8UC2, cv::Scalar::all(1));
    EXPECT_EQ(expect_invalid_argument([&] { (void)to_gray_image(two_channels); }),
              "Unsupported image format for grayscale conversion.");
}

TEST(SaveImage, CreatesParentsEncodesByExtAndReplacesFiles) {
    TempDir dir;
    const fs::path path = dir.path() / u8"截图" / "deep" / "shot.bin";
    const cv::Mat image = gradient_image();
    ASSERT_TRUE(save_image(image, path));
    // The encoder follows `ext`, not the path's own extension.
    EXPECT_EQ(cv::norm(load_image(path), image, cv::NORM_INF), 0.0);

    ASSERT_TRUE(save_image(image, path, ".jpg", {cv::IMWRITE_JPEG_QUALITY, 90}));
    std::ifstream in(path, std::ios::binary);
    unsigned char magic[2] = {};
    in.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
}

std::string decode_base64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int value = 0;
    int bits = -8;
    for (const char c : text) {
        if (c == '=') {
            break;
        }
        value = (value << 6) + static_cast<int>(alphabet.find(c));
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

TEST(Base64, MatchesRfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                                  plain.size());
        EXPECT_EQ(base64_encode(bytes), encoded) << plain;
    }
}

TEST(ImageToDataUri, FormatsInAnyCaseWithTheirMimeTypes) {
    const cv::Mat image = gradient_image();
    struct Case {
        std::string fmt;
        std::string mime;
        std::vector<std::uint8_t> magic;
    };
    const Case cases[] = {
        {"png", "image/png", {0x89, 'P', 'N', 'G'}},  {"PNG", "image/png", {0x89, 'P', 'N', 'G'}},
        {"jpg", "image/jpeg", {0xFF, 0xD8}},          {"JPEG", "image/jpeg", {0xFF, 0xD8}},
        {"WebP", "image/webp", {'R', 'I', 'F', 'F'}},
    };
    for (const auto& c : cases) {
        const std::string uri = image_to_data_uri(image, c.fmt);
        const std::string prefix = "data:" + c.mime + ";base64,";
        ASSERT_EQ(uri.rfind(prefix, 0), 0U) << c.fmt;
        const std::string payload = uri.substr(prefix.size());
        EXPECT_EQ(payload.find('\n'), std::string::npos);
        EXPECT_EQ(payload.size() % 4, 0U);
        const std::string bytes = decode_base64(payload);
        ASSERT_GE(bytes.size(), c.magic.size());
        for (std::size_t i = 0; i < c.magic.size(); ++i) {
            EXPECT_EQ(static_cast<std::uint8_t>(bytes[i]), c.magic[i]) << c.fmt << " byte " << i;
        }
    }
    // The PNG payload round-trips to the very pixels.
    const std::string png = decode_base64(image_to_data_uri(image, "png").substr(22));
    const cv::Mat back = load_image(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    EXPECT_EQ(cv::norm(back, image, cv::NORM_INF), 0.0);
}

TEST(ImageToDataUri, QualityIsClampedToTheEncoderRange) {
    cv::Mat noisy(64, 64, CV_8UC3);
    cv::randu(noisy, cv::Scalar::all(0), cv::Scalar::all(255));
    const std::pair<int, int> cases[] = {{150, 100}, {-5, 0}, {40, 40}};
    for (const auto& [asked, used] : cases) {
        std::vector<std::uint8_t> expected;
        ASSERT_TRUE(cv::imencode(".jpg", noisy, expected, {cv::IMWRITE_JPEG_QUALITY, used}));
        const std::string uri = image_to_data_uri(noisy, "jpg", asked);
        EXPECT_EQ(uri, "data:image/jpeg;base64," + base64_encode(expected)) << asked;
    }
}

TEST(ImageToDataUri, RejectsUnknownFormatsAndFailedEncodings) {
    const cv::Mat image = gradient_image();
    EXPECT_EQ(expect_invalid_argument([&] { (void)image_to_data_uri(image, "bmp"); }),
              "Unsupported image format: bmp");
    EXPECT_EQ(expect_invalid_argument([&] { (void)image_to_data_uri(image, "Gif"); }),
              "Unsupported image format: Gif");
    EXPECT_EQ(expect_invalid_argument([&] { (void)image_to_data_uri(cv::Mat(), "png"); }),
              "Failed to encode image.");
}

TEST(Regions, CentreSquaresAndBoundsChecks) {
    EXPECT_EQ(make_region_from_center({100, 50}, 3), (Region{{97, 47}, {104, 54}}));
    const Region single = make_region_from_center({5, 5}, 0);
    EXPECT_EQ(single.width(), 1);
    EXPECT_EQ(single.height(), 1);

    struct Case {
        Region region;
        bool out;
    };
    const Case cases[] = {
        {{{0, 0}, {100, 50}}, false},   // the whole image
        {{{90, 40}, {100, 50}}, false}, // touches the right and bottom edges exactly
        {{{90, 40}, {101, 50}}, true},  // one column further
        {{{90, 40}, {100, 51}}, true},  // one row further
        {{{-1, 0}, {10, 10}}, true},    // starts left of the image
        {{{0, -1}, {10, 10}}, true},    {{{10, 10}, {10, 20}}, true}, // empty
        {{{10, 10}, {5, 20}}, true},                                  // inverted
    };
    for (const auto& c : cases) {
        EXPECT_EQ(region_out_of_bounds(c.region, 100, 50), c.out) << c.region;
    }
}

TEST(MaskRegion, FillsExactlyTheRegionInPlace) {
    cv::Mat image(30, 30, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::Mat& result = mask_region(image, Region{{10, 10}, {20, 20}});
    EXPECT_EQ(&result, &image);
    cv::Mat mask;
    cv::inRange(image, cv::Scalar(0, 0, 0), cv::Scalar(0, 0, 0), mask);
    EXPECT_EQ(cv::countNonZero(mask), 100);
    EXPECT_EQ(cv::boundingRect(mask), cv::Rect(10, 10, 10, 10));
    EXPECT_EQ(image.at<cv::Vec3b>(20, 15), cv::Vec3b(200, 200, 200));
    EXPECT_EQ(image.at<cv::Vec3b>(15, 20), cv::Vec3b(200, 200, 200));

    // Colour is B, G, R; the part beyond the image is clipped.
    mask_region(image, Region{{25, 25}, {40, 40}}, {1, 2, 3});
    EXPECT_EQ(image.at<cv::Vec3b>(29, 29), cv::Vec3b(1, 2, 3));

    // An empty region changes nothing.
    const cv::Mat before = image.clone();
    mask_region(image, Region{{5, 5}, {5, 15}}, {9, 9, 9});
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0.0);
}

} // namespace
} // namespace gemsight::imaging
