// Tests for root/resource directory resolution and the paths built on the root.
#include "config/paths.hpp"

#include "config/server_config.hpp"
#include "config/version.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace gemsight::config {
namespace {
namespace fs = std::filesystem;

class ResolveDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("gemsight-paths-" + std::to_string(::getpid()));
        fs::create_directories(base_ / "install");
        fs::create_directories(base_ / "build" / "bin");
        fs::create_directories(base_ / "source" / "resources");
    }
    void TearDown() override { fs::remove_all(base_); }
    fs::path base_;
};

TEST_F(ResolveDirectoriesTest, ResourcesBesideExecutableMakeItsDirectoryTheRoot) {
    fs::create_directories(base_ / "install" / "resources");
    const auto dirs = resolve_directories(base_ / "install" / "gemsight", base_ / "source");
    EXPECT_EQ(dirs.root, base_ / "install");
    EXPECT_EQ(dirs.resources, base_ / "install" / "resources");
}

TEST_F(ResolveDirectoriesTest, LinkedResourcesInBuildTreeCount) {
    std::error_code link_error;
    fs::create_directory_symlink(base_ / "source" / "resources", base_ / "build" / "bin" / "resources",
                                 link_error);
    if (link_error) {
        GTEST_SKIP() << "this system cannot make directory symlinks: " << link_error.message();
    }
    EXPECT_EQ(resolve_directories(base_ / "build" / "bin" / "gemsight", base_ / "source").root,
              base_ / "build" / "bin");
}

TEST_F(ResolveDirectoriesTest, FallsBackToSourceTreeThenToExecutableDirectory) {
    EXPECT_EQ(resolve_directories(base_ / "build" / "bin" / "gemsight", base_ / "source").root,
              base_ / "source");
    EXPECT_EQ(resolve_directories(base_ / "build" / "bin" / "gemsight", base_ / "missing").root,
              base_ / "build" / "bin");
    EXPECT_EQ(resolve_directories(base_ / "build" / "bin" / "gemsight", std::nullopt).resources,
              base_ / "build" / "bin" / "resources");
}

TEST(PathsTest, PathsHangOffTheRootAndAreStable) {
    const fs::path root = get_root_dir();
    EXPECT_TRUE(root.is_absolute());
    EXPECT_EQ(get_config_path(), root / "config.json");
    EXPECT_EQ(get_config_path(), get_config_path());
    EXPECT_EQ(get_logs_dir(), root / "logs");
    EXPECT_EQ(get_screenshots_dir(), root / "screenshots");
    EXPECT_EQ(get_resource_dir(), root / "resources");
}

TEST(VersionTest, TitleCarriesVersionAndWebviewUrl) {
    ServerConfig config;
    EXPECT_EQ(webview_title_for(config, "1.2.3"), "Gemsight v1.2.3 (http://localhost:325)");
    config.dev_mode = true;
    EXPECT_EQ(webview_title_for(config, "1.2.3"), "Gemsight v1.2.3 (http://localhost:3000)");
    EXPECT_EQ(webview_title_for(ServerConfig{}, std::nullopt), "Gemsight (http://localhost:325)");
}

TEST(VersionTest, EmptyRecordedVersionIsAbsent) {
    EXPECT_FALSE(version_from_metadata("").has_value());
    EXPECT_EQ(version_from_metadata("0.1.0"), "0.1.0");
}

} // namespace
} // namespace gemsight::config
