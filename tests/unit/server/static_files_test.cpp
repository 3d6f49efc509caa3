#include "server/static_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string_view>

namespace gemsight::server {
namespace {

namespace fs = std::filesystem;

class StaticFiles : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("gemsight_static_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        write(base_ / "site/index.html", "<html>");
        write(base_ / "site/data/v2/Weapon.json", "{}");
        write(base_ / "site/docs/readme.txt", "hi");
        write(base_ / "site" / fs::u8path("图标/剑.png"), "png");
        write(base_ / "secret.txt", "secret");
        // Links that point out of the site; a system that cannot make them (Wine) tests the rest.
        std::error_code link_error;
        fs::create_symlink(base_ / "secret.txt", base_ / "site/link_out.txt", link_error);
        if (!link_error) {
            fs::create_directory_symlink(base_, base_ / "site/dir_out", link_error);
        }
        links_ = !link_error;
    }
    void TearDown() override { fs::remove_all(base_); }
    static void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path site() const { return fs::canonical(base_ / "site"); }

    fs::path base_;
    bool links_ = false;
};

TEST_F(StaticFiles, EscapesAreRefusedRawOrEncoded) {
    for (const char* rest : {
             "/../secret.txt",
             "/data/../../secret.txt",
             "/%2e%2e/secret.txt",
             "/%2E%2E/secret.txt",
             "/data/v2/%2e%2e%2f%2e%2e%2f..%2fsecret.txt",
             "/..%2fsecret.txt",
             "/..%5csecret.txt",
             "/..\\secret.txt",
             "/data%00/v2",
             "/C:%5cWindows",
             "/link_out.txt",
             "/dir_out/secret.txt",
             "/%zz",
         }) {
        const bool through_a_link = std::string_view(rest).find("_out") != std::string_view::npos;
        if (through_a_link && !links_) {
            continue;
        }
        EXPECT_EQ(resolve_static_path(base_ / "site", rest), std::nullopt) << rest;
    }
    if (!links_) {
        GTEST_SKIP() << "this system cannot make symlinks: the links out of the site were not tested";
    }
}

TEST_F(StaticFiles, InsidePathsResolve) {
    struct Case {
        const char* rest;
        fs::path expected;
    };
    const Case cases[] = {
        {"", site()},
        {"/", site()},
        {"/data/v2/Weapon.json", site() / "data/v2/Weapon.json"},
        {"//data/./v2//Weapon.json", site() / "data/v2/Weapon.json"},
        {"/%E5%9B%BE%E6%A0%87/%E5%89%91.png", site() / fs::u8path("图标/剑.png")},
        {"/docs/missing.txt", site() / "docs/missing.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_static_path(base_ / "site", c.rest), c.expected) << c.rest;
    }
}

TEST_F(StaticFiles, ServeByMountKind) {
    const StaticMount files{"/api/data", base_ / "site/data"};
    const StaticMount site_mount{"/", base_ / "site", MountKind::site};

    EXPECT_EQ(serve_static(files, "/api/other"), std::nullopt);
    EXPECT_EQ(serve_static(files, "/api/database"), std::nullopt); // a prefix is matched by whole segments
    EXPECT_EQ(serve_static(files, "/api/data/v2/Weapon.json")->file, site() / "data/v2/Weapon.json");
    EXPECT_EQ(serve_static(files, "/api/data/v2")->status, 404); // a directory of a file mount
    EXPECT_EQ(serve_static(files, "/api/data/v2/none.json")->status, 404);
    EXPECT_EQ(serve_static(files, "/api/data/v2/none.json")->body, R"({"detail":"Not Found"})");

    EXPECT_EQ(serve_static(site_mount, "/")->file, site() / "index.html");
    EXPECT_EQ(serve_static(site_mount, "/docs/")->status, 404); // no index.html in it
    EXPECT_EQ(serve_static(site_mount, "/docs/readme.txt")->content_type, "text/plain; charset=utf-8");
}

TEST(ContentType, ByExtension) {
    struct Case {
        const char* file;
        const char* type;
    };
    const Case cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"app.JS", "text/javascript; charset=utf-8"},
        {"style.css", "text/css; charset=utf-8"},
        {"Weapon.json", "application/json"},
        {"icon.png", "image/png"},
        {"photo.jpeg", "image/jpeg"},
        {"pic.webp", "image/webp"},
        {"logo.svg", "image/svg+xml"},
        {"font.woff2", "font/woff2"},
        {"enable.wav", "audio/wav"},
        {"archive.bin", "application/octet-stream"},
        {"no_extension", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(content_type_for(c.file), c.type) << c.file;
    }
}

} // namespace
} // namespace gemsight::server
