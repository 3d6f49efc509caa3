// config.json that cannot be read, is corrupt, is a directory, sits on a read-only file system or on
// a full one: the user is told, the last good file survives byte for byte, and no half-written or
// temporary file is left beside it.
#include "api/settings_routes.hpp"
#include "http_test_client.hpp"
#include "server/http_server.hpp"
#include "settings/user_setting_manager.hpp"
#include "support/task_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>

namespace gemsight::integration {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Everything in the directory except the names given: what a failed save must not leave behind.
std::vector<std::string> other_entries(const fs::path& dir, const std::vector<std::string>& expected) {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
            extra.push_back(name);
        }
    }
    return extra;
}

// A settings file the user saved before, with values that differ from the defaults.
std::string good_file_text() {
    settings::UserSetting setting;
    setting.treasure_action = settings::Action::KEEP;
    return setting.to_file_text();
}

const nlohmann::json kUpdate = {{"version", 3}, {"treasure_action", "unlock"}};

class ConfigFileFaults : public ::testing::Test {
protected:
    fs::path dir_ = fs::temp_directory_path() / ("gemsight-config-faults-" + std::to_string(::getpid()));
    fs::path file_ = dir_ / "config.json";
    test_support::LogWatch log_;
    std::shared_ptr<settings::UserSettingManager> manager_;
    std::unique_ptr<server::HttpServer> server_;

    void SetUp() override { fs::create_directories(dir_); }
    void TearDown() override {
        if (server_) {
            server_->stop();
        }
        if (mounted_) {
            ::umount2(dir_.c_str(), MNT_DETACH);
        }
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    void serve() {
        manager_ = std::make_shared<settings::UserSettingManager>(file_);
        manager_->load_user_setting();
        server::Router api;
        api.include("/config",
                    api::make_settings_routes({.user_setting_manager = [this] { return manager_; }}));
        server::Router routes;
        routes.include("/api", api);
        server_ = std::make_unique<server::HttpServer>(server::ServerOptions{}, std::move(routes));
        server_->start();
    }
    test_support::HttpReply post_update() {
        return test_support::http_request(server_->port(), "POST", "/api/config", kUpdate.dump(),
                                          {{"Content-Type", "application/json"}});
    }

    // A small tmpfs over the test directory in a mount namespace of this process's own, so nothing
    // is seen outside it and nothing outlives it. False (with the reason) where mounting is not allowed.
    bool mount_tmpfs(const std::string& options, std::string& why_not) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why_not = std::string("no private mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("gemsight-test", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_not = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        return true;
    }
    void remount_read_only() {
        ASSERT_EQ(::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

    bool mounted_ = false;
};

TEST_F(ConfigFileFaults, CorruptFileIsKeptAsTheBackupAndDefaultsAreWrittenWhole) {
    const std::string corrupt = "{\"version\": 3, \"treasure_action\": \"lo";
    write_bytes(file_, corrupt);
    serve();
    EXPECT_EQ(read_bytes(dir_ / "config.backup.json"), corrupt);
    EXPECT_EQ(read_bytes(file_), settings::UserSetting{}.to_file_text());
    EXPECT_EQ(log_.count("配置文件版本不匹配或无效，已备份旧配置到：" +
                         fs::absolute(dir_ / "config.backup.json").string()),
              1);
    EXPECT_TRUE(other_entries(dir_, {"config.json", "config.backup.json"}).empty());
}

// Lowers this thread's capabilities so file permissions hold even for root, as they do for a player.
class FilePermissionsEnforced {
public:
    FilePermissionsEnforced() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, lowered);
    }
    ~FilePermissionsEnforced() { ::syscall(SYS_capset, &header_, saved_); }
    FilePermissionsEnforced(const FilePermissionsEnforced&) = delete;
    FilePermissionsEnforced& operator=(const FilePermissionsEnforced&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

TEST_F(ConfigFileFaults, UnreadableFileIsMovedAsideWholeAndDefaultsAreUsed) {
    write_bytes(file_, good_file_text());
    fs::permissions(file_, fs::perms::none);
    settings::UserSettingManager manager(file_);
    {
        const FilePermissionsEnforced enforced;
        manager.load_user_setting();
    }
    const auto lines = log_.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line == "Failed to load user setting from file " + file_.string() + ": cannot open the file";
    }));
    fs::permissions(dir_ / "config.backup.json", fs::perms::owner_read);
    EXPECT_EQ(read_bytes(dir_ / "config.backup.json"), good_file_text());
    EXPECT_EQ(read_bytes(file_), settings::UserSetting{}.to_file_text());
    EXPECT_TRUE(other_entries(dir_, {"config.json", "config.backup.json"}).empty());
}

TEST_F(ConfigFileFaults, DirectoryInPlaceOfTheFileIsLeftAloneAndSavesAnswer500) {
    fs::create_directory(file_);
    write_bytes(file_ / "keep.txt", "mine");
    serve();
    EXPECT_EQ(log_.count("未找到配置文件，使用默认配置。"), 1);
    const auto reply = post_update();
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(
        reply.json().at("detail").get<std::string>().rfind(
            "Failed to save user setting to file: " + fs::absolute(file_).string() + ": cannot replace", 0),
        0U)
        << reply.body;
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(read_bytes(file_ / "keep.txt"), "mine");
    EXPECT_TRUE(other_entries(dir_, {"config.json"}).empty());
}

TEST_F(ConfigFileFaults, ReadOnlyRootKeepsTheLastGoodFileAndSavesAnswer500) {
    std::string why_not;
    if (!mount_tmpfs("size=1m", why_not)) {
        GTEST_SKIP() << why_not;
    }
    write_bytes(file_, good_file_text());
    ASSERT_NO_FATAL_FAILURE(remount_read_only());
    serve();
    EXPECT_EQ(manager_->get_user_setting().treasure_action, settings::Action::KEEP);
    const auto reply = post_update();
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("Read-only file system"), std::string::npos) << reply.body;
    EXPECT_EQ(read_bytes(file_), good_file_text());
    EXPECT_TRUE(other_entries(dir_, {"config.json"}).empty());
}

TEST_F(ConfigFileFaults, FullFileSystemKeepsTheLastGoodFileAndTheNextSaveAfterRoomIsMadeWorks) {
    std::string why_not;
    if (!mount_tmpfs("size=64k", why_not)) {
        GTEST_SKIP() << why_not;
    }
    write_bytes(file_, good_file_text());
    serve();
    {
        // Fill every free block.
        std::ofstream filler(dir_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    const auto reply = post_update();
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("No space left on device"), std::string::npos) << reply.body;
    EXPECT_EQ(read_bytes(file_), good_file_text());
    EXPECT_TRUE(other_entries(dir_, {"config.json", "filler"}).empty());

    fs::remove(dir_ / "filler");
    EXPECT_EQ(post_update().status, 200);
    EXPECT_EQ(nlohmann::json::parse(read_bytes(file_)).at("treasure_action"), "unlock");
}

// Saving flushes config.json to disk, which can take long on a busy or slow disk: it must wait on the
// worker pool, never on the I/O thread that serves every other request and the log stream.
TEST_F(ConfigFileFaults, ASlowSaveDoesNotHoldUpOtherRequests) {
    std::atomic<bool> hold{false};
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    manager_ = std::make_shared<settings::UserSettingManager>(file_, [&](std::string_view stage) {
        if (stage == "partial" && hold.exchange(false)) {
            entered.set_value();
            released.wait();
        }
    });
    manager_->load_user_setting();
    server::Router api;
    api.include("/config", api::make_settings_routes({.user_setting_manager = [this] { return manager_; }}));
    api.get("/ping", [](const server::Request&) { return server::Response::text("pong"); });
    server::Router routes;
    routes.include("/api", api);
    server_ = std::make_unique<server::HttpServer>(server::ServerOptions{}, std::move(routes));
    server_->start();

    hold = true;
    auto save = std::async(std::launch::async, [this] { return post_update(); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto ping = std::async(std::launch::async, [this] {
        return test_support::http_request(server_->port(), "GET", "/api/ping");
    });
    const bool answered_during_save = ping.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    release.set_value();
    EXPECT_TRUE(answered_during_save) << "the save held the I/O thread";
    EXPECT_EQ(ping.get().body, "pong");
    EXPECT_EQ(save.get().status, 200);
    EXPECT_EQ(nlohmann::json::parse(read_bytes(file_)).at("treasure_action"), "unlock");
}

} // namespace
} // namespace gemsight::integration
