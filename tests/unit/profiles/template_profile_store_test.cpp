#include "profiles/template_profile_store.hpp"

#include "archive/zip.hpp"
#include "core/utf8_path.hpp"
#include "profiles/profile_names.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace gemsight::profiles {
namespace {

namespace fs = std::filesystem;
using core::utf8_path;

cv::Mat pattern(int width, int height, int channels, int seed) {
    cv::Mat image(height, width, CV_8UC(channels));
    cv::randu(image, cv::Scalar::all(seed % 7), cv::Scalar::all(255));
    return image;
}

std::string png_bytes(const cv::Mat& image) {
    std::vector<unsigned char> buffer;
    EXPECT_TRUE(cv::imencode(".png", image, buffer));
    return {buffer.begin(), buffer.end()};
}

ProfileManifest manifest_for(const std::string& name, const std::vector<std::string>& templates) {
    ProfileManifest manifest{.name = name,
                             .created_at = "2026-12-18T01:02:03Z",
                             .client_width = 2560,
                             .client_height = 1440,
                             .screens = {ProfileScreen::essence}};
    for (const auto& file : templates) {
        manifest.templates.push_back({file, "calibration"});
    }
    return manifest;
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Every file under a folder with its bytes: what "nothing was written" is checked against.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string relative = core::utf8_text(fs::relative(entry.path(), dir));
        if (entry.is_directory()) {
            files[relative + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[relative] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

class TemplateProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("gemsight_profiles_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(std::random_device{}()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

TEST_F(TemplateProfileStoreTest, SavedProfileLoadsBackWithItsManifestAndPixels) {
    TemplateProfileStore store(root_);
    const std::vector<ProfileTemplate> templates{{"已锁定.png", pattern(30, 30, 1, 1)},
                                                 {"attr_vigor.png", pattern(120, 22, 3, 2)}};
    const auto manifest = manifest_for("ignored", {"已锁定.png", "attr_vigor.png"});
    store.save("我的配置", manifest, templates);

    const TemplateProfile loaded = store.load("我的配置");
    auto expected = manifest;
    expected.name = "我的配置";
    EXPECT_EQ(loaded.manifest, expected);
    ASSERT_EQ(loaded.templates.size(), 2U);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        EXPECT_EQ(loaded.templates[i].name, templates[i].name);
        EXPECT_TRUE(same_pixels(loaded.templates[i].image, templates[i].image)) << templates[i].name;
    }
    // The files are plain PNGs under the shipped names, beside profile.json; no work folder is left.
    std::ifstream png(root_ / "profiles" / utf8_path("我的配置") / "attr_vigor.png", std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(png),
                                           std::istreambuf_iterator<char>()};
    EXPECT_TRUE(same_pixels(cv::imdecode(bytes, cv::IMREAD_UNCHANGED), templates[1].image));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "profiles"), fs::directory_iterator{}), 1);
}

TEST_F(TemplateProfileStoreTest, ListShowsWholeProfilesSortedAndSkipsTheRest) {
    TemplateProfileStore store(root_);
    EXPECT_TRUE(store.list().empty()); // no profiles folder yet
    for (const std::string name : {"zeta", "alpha"}) {
        store.save(name, manifest_for(name, {"未锁定.png"}), {{"未锁定.png", pattern(30, 30, 1, 3)}});
    }
    fs::create_directories(root_ / "profiles" / "no_manifest");
    fs::create_directories(root_ / "profiles" / ".tmp-123-1");
    fs::create_directories(root_ / "profiles" / "broken");
    std::ofstream(root_ / "profiles" / "broken" / "profile.json") << "{not json";

    const auto listed = store.list();
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_EQ(listed[0].name, "alpha");
    EXPECT_EQ(listed[1].name, "zeta");
    EXPECT_EQ(listed[0].templates, (std::vector<ProfileTemplateInfo>{{"未锁定.png", "calibration"}}));
}

TEST_F(TemplateProfileStoreTest, ExistingProfileIsReplacedOnlyWhenAskedAndThenWhole) {
    TemplateProfileStore store(root_);
    store.save("p", manifest_for("p", {"a.png", "b.png"}),
               {{"a.png", pattern(10, 10, 1, 1)}, {"b.png", pattern(10, 10, 1, 2)}});
    const auto before = snapshot(root_);
    try {
        store.save("p", manifest_for("p", {"c.png"}), {{"c.png", pattern(10, 10, 1, 3)}});
        ADD_FAILURE() << "replaced without being asked";
    } catch (const ProfileError& error) {
        EXPECT_STREQ(error.what(), "a template profile named 'p' already exists");
    }
    EXPECT_EQ(snapshot(root_), before);

    store.save("p", manifest_for("p", {"c.png"}), {{"c.png", pattern(10, 10, 1, 3)}},
               ExistingProfile::replace);
    const auto loaded = store.load("p");
    ASSERT_EQ(loaded.templates.size(), 1U);
    EXPECT_EQ(loaded.templates[0].name, "c.png");
    EXPECT_FALSE(fs::exists(root_ / "profiles" / "p" / "a.png")); // nothing of the old profile stays
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "profiles"), fs::directory_iterator{}), 1);

    // A folder that is not a profile is in the way just the same: its files are not the store's to drop.
    fs::create_directories(root_ / "profiles" / "stray");
    std::ofstream(root_ / "profiles" / "stray" / "notes.txt") << "mine";
    EXPECT_THROW(store.save("stray", manifest_for("stray", {"c.png"}), {{"c.png", pattern(10, 10, 1, 3)}}),
                 ProfileError);
    EXPECT_TRUE(fs::exists(root_ / "profiles" / "stray" / "notes.txt"));
}

TEST_F(TemplateProfileStoreTest, SaveRefusesBadInputBeforeWritingAnything) {
    TemplateProfileStore store(root_);
    store.save("kept", manifest_for("kept", {"a.png"}), {{"a.png", pattern(10, 10, 1, 1)}});
    const struct {
        const char* what;
        std::string name;
        std::vector<std::string> listed;
        std::vector<ProfileTemplate> templates;
        const char* message;
    } cases[] = {
        {"a name with a separator", "a/b", {"a.png"}, {{"a.png", pattern(5, 5, 1, 1)}}, "path separator"},
        {"a parent folder", "..", {"a.png"}, {{"a.png", pattern(5, 5, 1, 1)}}, "invalid profile name"},
        {"a template not listed", "p", {}, {{"a.png", pattern(5, 5, 1, 1)}}, "not listed in profile.json"},
        {"a listed template missing", "p", {"a.png", "b.png"}, {{"a.png", pattern(5, 5, 1, 1)}}, "'b.png'"},
        {"a template that is not .png",
         "p",
         {"a.jpg"},
         {{"a.jpg", pattern(5, 5, 1, 1)}},
         "a template is a .png"},
        {"an empty image", "p", {"a.png"}, {{"a.png", cv::Mat()}}, "is empty"},
        {"an image wider than the frame", "p", {"a.png"}, {{"a.png", pattern(1921, 5, 1, 1)}}, "larger than"},
        {"a 16-bit image", "p", {"a.png"}, {{"a.png", cv::Mat(5, 5, CV_16UC1, cv::Scalar(1))}}, "8-bit"},
    };
    const auto before = snapshot(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            store.save(c.name, manifest_for(c.name, c.listed), c.templates);
            ADD_FAILURE() << "saved";
        } catch (const ProfileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(snapshot(root_), before);
    }
}

TEST_F(TemplateProfileStoreTest, RemoveDeletesTheWholeFolder) {
    TemplateProfileStore store(root_);
    store.save("gone", manifest_for("gone", {"a.png"}), {{"a.png", pattern(10, 10, 1, 1)}});
    store.remove("gone");
    EXPECT_TRUE(store.list().empty());
    EXPECT_FALSE(store.exists("gone"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "profiles"), fs::directory_iterator{}), 0);
    EXPECT_THROW(store.remove("gone"), ProfileNotFoundError);
    EXPECT_THROW((void)store.load("gone"), ProfileNotFoundError);
    EXPECT_THROW((void)store.export_zip("gone"), ProfileNotFoundError);
}

TEST_F(TemplateProfileStoreTest, ExportedArchiveImportsElsewhereUnchanged) {
    TemplateProfileStore store(root_);
    const std::vector<ProfileTemplate> templates{{"武器基质.png", pattern(92, 26, 1, 5)},
                                                 {"sec_crit.png", pattern(80, 20, 3, 6)}};
    store.save("shared", manifest_for("shared", {"武器基质.png", "sec_crit.png"}), templates);
    const std::string zip = store.export_zip("shared");

    const auto entries = archive::read_zip(zip, {100, 1U << 20, 1U << 22});
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(entries[0].name, "profile.json");
    EXPECT_EQ(entries[1].name, "武器基质.png");

    TemplateProfileStore other(root_ / "friend");
    const ProfileManifest imported = other.import_zip(zip);
    EXPECT_EQ(imported, store.load("shared").manifest);
    const auto loaded = other.load("shared");
    for (std::size_t i = 0; i < templates.size(); ++i) {
        EXPECT_TRUE(same_pixels(loaded.templates[i].image, templates[i].image));
    }
}

// A profile archive built from parts, each of which a case may spoil.
struct ArchiveParts {
    std::string manifest_text;
    std::vector<archive::ZipEntry> templates;

    [[nodiscard]] std::string zip() const {
        std::vector<archive::ZipEntry> entries;
        if (!manifest_text.empty()) {
            entries.push_back({"profile.json", manifest_text});
        }
        entries.insert(entries.end(), templates.begin(), templates.end());
        return archive::write_zip(entries);
    }
};

ArchiveParts good_parts(const std::string& name = "friend") {
    return {manifest_to_json_text(manifest_for(name, {"已锁定.png", "attr_wit.png"})),
            {{"已锁定.png", png_bytes(pattern(30, 30, 1, 1))},
             {"attr_wit.png", png_bytes(pattern(60, 20, 1, 2))}}};
}

// A PNG whose header claims a size it does not have: refused by the header, before decoding.
std::string png_claiming(std::uint32_t width, std::uint32_t height) {
    std::string bytes = png_bytes(pattern(8, 8, 1, 1));
    for (int i = 0; i < 4; ++i) {
        bytes[16 + static_cast<std::size_t>(i)] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        bytes[20 + static_cast<std::size_t>(i)] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

std::string with_template_entry(const std::string& entry_name, const std::string& data) {
    auto parts = good_parts();
    auto manifest = manifest_for("friend", {"已锁定.png", "attr_wit.png"});
    parts.templates.push_back({entry_name, data});
    if (entry_name.ends_with(".png") && entry_name.find_first_of("/\\") == std::string::npos &&
        unsafe_name_reason(entry_name).empty()) {
        manifest.templates.push_back({entry_name, "calibration"});
    }
    parts.manifest_text = manifest_to_json_text(manifest);
    return parts.zip();
}

std::string with_manifest(const std::function<void(nlohmann::ordered_json&)>& change) {
    auto parts = good_parts();
    auto json = nlohmann::ordered_json::parse(parts.manifest_text);
    change(json);
    parts.manifest_text = json.dump();
    return parts.zip();
}

// Import checks everything before it writes: each bad archive gets a clear refusal and the profiles
// folder (holding one profile already) stays byte for byte as it was.
TEST_F(TemplateProfileStoreTest, ImportRefusesEachBadArchiveAndWritesNothing) {
    ProfileLimits limits;
    limits.max_archive_bytes = 256U << 10;
    limits.archive.max_entries = 8;
    TemplateProfileStore store(root_, limits);
    store.import_zip(good_parts("existing").zip());
    const std::string good_png = png_bytes(pattern(10, 10, 1, 9));
    const std::string good_zip = good_parts().zip();

    const struct {
        const char* what;
        std::string archive;
        const char* message;
    } cases[] = {
        {"not a zip", "PK but not really", "not a usable profile archive"},
        {"a truncated zip", good_zip.substr(0, good_zip.size() - 10), "not a usable profile archive"},
        {"a parent-folder entry", with_template_entry("../evil.png", good_png), "in a folder"},
        {"an absolute entry", with_template_entry("/etc/evil.png", good_png), "in a folder"},
        {"a backslash path", with_template_entry("..\\evil.png", good_png), "in a folder"},
        {"a nested entry", with_template_entry("sub/a.png", good_png), "in a folder"},
        {"a folder entry", with_template_entry("sub/", ""), "in a folder"},
        {"a drive letter", with_template_entry("C:evil.png", good_png), "holds ':'"},
        {"a reserved device name", with_template_entry("CON.png", good_png), "reserved Windows device name"},
        {"a control character", with_template_entry("a\x01.png", good_png), "control character"},
        {"a dot name", with_template_entry(".hidden.png", good_png), "begins or ends"},
        {"a file that is not a template", with_template_entry("notes.txt", "hello"), "neither profile.json"},
        {"a .png that is not a PNG", with_template_entry("fake.png", "GIF89a......................"),
         "is not a PNG file"},
        {"a PNG cut short", with_template_entry("cut.png", good_png.substr(0, 40)), "damaged PNG"},
        {"a PNG header claiming a huge image", with_template_entry("huge.png", png_claiming(100000, 100000)),
         "larger than"},
        {"a PNG larger than the frame", with_template_entry("wide.png", png_bytes(pattern(2000, 4, 1, 1))),
         "larger than"},
        {"an archive over the size limit", std::string(300U << 10, 'x'), "more than 262144"},
        {"too many entries",
         [] {
             auto parts = good_parts();
             for (int i = 0; i < 8; ++i) {
                 parts.templates.push_back({"x" + std::to_string(i) + ".png", "x"});
             }
             return parts.zip();
         }(),
         "more than 8"},
        {"a bomb", with_template_entry("bomb.png", std::string(10U << 20, '\0')), "more than"},
        {"no profile.json",
         [] {
             auto p = good_parts();
             p.manifest_text.clear();
             return p.zip();
         }(),
         "no profile.json"},
        {"profile.json not JSON",
         [] {
             auto p = good_parts();
             p.manifest_text = "{";
             return p.zip();
         }(),
         "not JSON"},
        {"profile.json without a size", with_manifest([](auto& j) { j.erase("client_width"); }),
         "'client_width' is missing"},
        {"profile.json of another version", with_manifest([](auto& j) { j["version"] = 2; }), "'version'"},
        {"an unsafe profile name", with_manifest([](auto& j) { j["name"] = "../../evil"; }), "'name'"},
        {"a reserved profile name", with_manifest([](auto& j) { j["name"] = "nul"; }), "'name'"},
        {"an unknown screen", with_manifest([](auto& j) { j["screens"] = {"inventory"}; }), "'screens'"},
        {"a listed template missing", with_manifest([](auto& j) {
             j["templates"].push_back({{"name", "absent.png"}, {"source", "x"}});
         }),
         "'absent.png', which is missing"},
        {"a template not listed", with_manifest([](auto& j) { j["templates"].erase(1); }), "not listed"},
        {"an existing profile", good_parts("existing").zip(), "already exists"},
    };
    const auto before = snapshot(root_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)store.import_zip(c.archive);
            ADD_FAILURE() << "imported";
        } catch (const ProfileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_EQ(snapshot(root_), before);
    }
    // The last case is fine when replacing is asked for.
    EXPECT_EQ(store.import_zip(good_parts("existing").zip(), ExistingProfile::replace).name, "existing");
}

TEST(ProfileNamesTest, SafeNamesAreSingleComponentsOnEverySystem) {
    for (const std::string name : {"我的配置", "noto-slate 2560x1440", "a.b", "Comet", "CONSOLE", "COM10"}) {
        EXPECT_EQ(unsafe_name_reason(name), "") << name;
    }
    const std::vector<std::string> unsafe{"",
                                          ".",
                                          "..",
                                          "a/b",
                                          "a\\b",
                                          "C:",
                                          "a*",
                                          "a?",
                                          "a\"",
                                          "a<",
                                          "a|",
                                          " a",
                                          "a ",
                                          "a.",
                                          "CON",
                                          "con.png",
                                          "LPT1",
                                          "com9.txt",
                                          "AUX",
                                          "a\tb",
                                          "a\x7f",
                                          "\xc3\x28",
                                          std::string(101, 'x')};
    for (const std::string& name : unsafe) {
        EXPECT_NE(unsafe_name_reason(name), "") << printable_name(name);
    }
    EXPECT_EQ(printable_name(std::string("a\x01\xff")), "a\\x01\\xFF");
}

} // namespace
} // namespace gemsight::profiles
