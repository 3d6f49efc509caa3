// Tests for ServerConfig: defaults, sources and their precedence, conversions and their errors.
#include "config/server_config.hpp"

#include "process_env.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gemsight::config {
namespace {

TEST(ServerConfigTest, DefaultsWithNothingSet) {
    const ServerConfig config = server_config_from({}, {});
    EXPECT_EQ(config.log_level, "INFO");
    EXPECT_FALSE(config.dev_mode);
    EXPECT_EQ(config.dist_dir, "");
    EXPECT_EQ(config.dev_url, "http://localhost:3000");
    EXPECT_EQ(config.api_host, "localhost");
    EXPECT_EQ(config.api_port, 325);
    EXPECT_EQ(config.webview_url(), "http://localhost:325");
}

TEST(ServerConfigTest, WebviewUrlAlwaysNamesLocalhostOutsideDevMode) {
    const ServerConfig config =
        server_config_from({}, {{"GEMSIGHT_API_HOST", "127.0.0.1"}, {"GEMSIGHT_API_PORT", "8123"}});
    EXPECT_EQ(config.api_host, "127.0.0.1");
    EXPECT_EQ(config.webview_url(), "http://localhost:8123");
}

TEST(ServerConfigTest, LowerCaseDotenvNameTurnsOnDevMode) {
    const ServerConfig config = server_config_from({{"gemsight_dev_mode", "TRUE"}}, {});
    EXPECT_TRUE(config.dev_mode);
    EXPECT_EQ(config.webview_url(), config.dev_url);
}

TEST(ServerConfigTest, EnvironmentWinsOverDotenvPerSetting) {
    const ServerConfig config = server_config_from(
        {{"GEMSIGHT_API_PORT", "1000"}, {"GEMSIGHT_DEV_URL", "http://from-file:1"}, {"UNRELATED", "x"}},
        {{"Gemsight_Api_Port", "2000"}});
    EXPECT_EQ(config.api_port, 2000);
    EXPECT_EQ(config.dev_url, "http://from-file:1");
}

TEST(ServerConfigTest, UnknownGemsightEntriesAreIgnored) {
    EXPECT_EQ(server_config_from({{"GEMSIGHT_NOT_A_SETTING", "???"}}, {}), ServerConfig{});
}

TEST(ServerConfigTest, DescribeListsSettingsInOrderThenWebviewUrl) {
    EXPECT_EQ(ServerConfig{}.describe(),
              "log_level='INFO' dev_mode=False dist_dir='' dev_url='http://localhost:3000' "
              "api_host='localhost' api_port=325 webview_url='http://localhost:325'");
}

struct ConversionCase {
    const char* name;
    const char* variable;
    const char* value;
    bool valid;
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, AcceptsOrNamesSettingAndValue) {
    const auto& c = GetParam();
    const EnvEntries environment = {{c.variable, c.value}};
    if (c.valid) {
        EXPECT_NO_THROW((void)server_config_from({}, environment));
        return;
    }
    try {
        (void)server_config_from({}, environment);
        FAIL() << "expected a conversion error";
    } catch (const ConfigValueError& e) {
        EXPECT_EQ(e.variable(), c.variable);
        EXPECT_EQ(e.value(), c.value);
        EXPECT_NE(std::string(e.what()).find(c.variable), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::string("'") + c.value + "'"), std::string::npos)
            << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConversionTest,
    ::testing::Values(ConversionCase{"level_upper", "GEMSIGHT_LOG_LEVEL", "DEBUG", true},
                      ConversionCase{"level_lower", "GEMSIGHT_LOG_LEVEL", "debug", false},
                      ConversionCase{"level_unknown", "GEMSIGHT_LOG_LEVEL", "VERBOSE", false},
                      ConversionCase{"bool_true_mixed", "GEMSIGHT_DEV_MODE", "True", true},
                      ConversionCase{"bool_one", "GEMSIGHT_DEV_MODE", "1", true},
                      ConversionCase{"bool_zero", "GEMSIGHT_DEV_MODE", "0", true},
                      ConversionCase{"bool_garbage", "GEMSIGHT_DEV_MODE", "maybe", false},
                      ConversionCase{"bool_empty", "GEMSIGHT_DEV_MODE", "", false},
                      ConversionCase{"port_zero", "GEMSIGHT_API_PORT", "0", true},
                      ConversionCase{"port_max", "GEMSIGHT_API_PORT", "65535", true},
                      ConversionCase{"port_word", "GEMSIGHT_API_PORT", "abc", false},
                      ConversionCase{"port_fraction", "GEMSIGHT_API_PORT", "80.5", false},
                      ConversionCase{"port_trailing_junk", "GEMSIGHT_API_PORT", "80x", false},
                      ConversionCase{"port_negative", "GEMSIGHT_API_PORT", "-1", false},
                      ConversionCase{"port_too_large", "GEMSIGHT_API_PORT", "65536", false},
                      ConversionCase{"port_empty", "GEMSIGHT_API_PORT", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerConfigTest, BooleanAndPortValuesConvert) {
    EXPECT_FALSE(server_config_from({}, {{"GEMSIGHT_DEV_MODE", "false"}}).dev_mode);
    EXPECT_TRUE(server_config_from({}, {{"GEMSIGHT_DEV_MODE", "1"}}).dev_mode);
    EXPECT_EQ(server_config_from({}, {{"GEMSIGHT_API_PORT", " 8080 "}}).api_port, 8080);
}

// Reads the real process environment and a real file; restores the environment afterwards.
class FreshConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("gemsight-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        testing::unset_environment_variable("gemsight_api_port");
        testing::unset_environment_variable("GEMSIGHT_API_HOST");
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(FreshConfigTest, ReadsBaseDirDotenvAndLowerCaseEnvironmentName) {
    std::ofstream(dir_ / ".env") << "GEMSIGHT_API_HOST=from-file\nGEMSIGHT_DEV_URL=http://file:9\n";
    testing::set_environment_variable("gemsight_api_port", "4321");
    testing::set_environment_variable("GEMSIGHT_API_HOST", "127.0.0.1");

    const ServerConfig with_file = get_fresh_server_config(dir_, true);
    EXPECT_EQ(with_file.api_port, 4321);
    EXPECT_EQ(with_file.api_host, "127.0.0.1");
    EXPECT_EQ(with_file.dev_url, "http://file:9");

    const ServerConfig env_only = get_fresh_server_config(dir_, false);
    EXPECT_EQ(env_only.dev_url, "http://localhost:3000");
    EXPECT_EQ(env_only.api_port, 4321);
}

TEST_F(FreshConfigTest, BadDotenvValueStopsWithError) {
    std::ofstream(dir_ / ".env") << "GEMSIGHT_LOG_LEVEL=debug\n";
    EXPECT_THROW((void)get_fresh_server_config(dir_, true), ConfigValueError);
}

} // namespace
} // namespace gemsight::config
