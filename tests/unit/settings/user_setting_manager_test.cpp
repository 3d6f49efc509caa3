// UserSettingManager: loading with backup and defaults, updates, copies versus the live record,
// interrupted saves, and one manager per file.
#include "settings/user_setting_manager.hpp"

#include "core/errors.hpp"
#include "logging/log_core.hpp"
#include "settings/user_setting_provider.hpp"
#include "settings/validation_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace gemsight::settings {
namespace {

namespace fs = std::filesystem;
using logging::LogLevel;
using nlohmann::json;
using ::testing::HasSubstr;

class CapturingSink : public logging::Sink {
public:
    void write(const logging::LogRecord& record) override {
        const std::lock_guard guard(mutex_);
        lines_.emplace_back(record.level, record.message);
    }
    [[nodiscard]] std::vector<std::pair<LogLevel, std::string>> lines() const {
        const std::lock_guard guard(mutex_);
        return lines_;
    }
    [[nodiscard]] bool has(LogLevel level, const std::string& text) const {
        for (const auto& [line_level, message] : lines()) {
            if (line_level == level && message == text) {
                return true;
            }
        }
        return false;
    }
    [[nodiscard]] bool has_containing(LogLevel level, const std::string& part) const {
        for (const auto& [line_level, message] : lines()) {
            if (line_level == level && message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

class UserSettingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("settings_") + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        config_ = dir_ / "config.json";
        backup_ = dir_ / "config.backup.json";
        sink_ = std::make_shared<CapturingSink>();
        sink_id_ = logging::log_core().add_sink(sink_, LogLevel::TRACE);
    }
    void TearDown() override {
        logging::log_core().remove_sink(sink_id_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    [[nodiscard]] std::vector<std::string> directory_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    fs::path config_;
    fs::path backup_;
    std::shared_ptr<CapturingSink> sink_;
    logging::SinkId sink_id_ = 0;
};

TEST_F(UserSettingManagerTest, ConstructionTouchesNoFileAndStartsWithDefaults) {
    UserSettingManager manager(config_);
    EXPECT_EQ(manager.get_user_setting(), UserSetting{});
    EXPECT_TRUE(directory_entries().empty());
}

TEST_F(UserSettingManagerTest, MissingFileWritesTheDefaultFile) {
    UserSettingManager manager(config_);
    manager.load_user_setting();
    EXPECT_EQ(read_file(config_), UserSetting{}.to_file_text());
    EXPECT_EQ(directory_entries(), std::vector<std::string>{"config.json"});
    EXPECT_TRUE(sink_->has(LogLevel::INFO, "正在尝试加载配置文件：" + fs::absolute(config_).string()));
    EXPECT_TRUE(sink_->has(LogLevel::INFO, "未找到配置文件，使用默认配置。"));
}

TEST_F(UserSettingManagerTest, ValidFileIsLoadedAndNotRewritten) {
    // Unusual spacing shows whether the file was rewritten.
    const std::string text = R"({"version": 3, "trash_weapon_ids": ["wpn_a"], "auto_page_flip": false})";
    write_file(config_, text);
    const auto before = fs::last_write_time(config_);

    UserSettingManager manager(config_);
    manager.load_user_setting();

    EXPECT_EQ(read_file(config_), text);
    EXPECT_EQ(fs::last_write_time(config_), before);
    EXPECT_FALSE(fs::exists(backup_));
    EXPECT_EQ(manager.get_user_setting().trash_weapon_ids, std::vector<std::string>{"wpn_a"});
    EXPECT_FALSE(manager.get_user_setting().auto_page_flip);
    EXPECT_TRUE(sink_->has(LogLevel::INFO, "加载配置成功。"));
    EXPECT_TRUE(
        sink_->has_containing(LogLevel::DEBUG, "当前配置内容：version=3 trash_weapon_ids=[\"wpn_a\"]"));
}

struct StaleFileCase {
    std::string name;
    std::string content;
    bool logs_error; // an unreadable or invalid file is reported; a stale version is not
};

TEST_F(UserSettingManagerTest, StaleOrBrokenFileIsBackedUpAndReplacedByDefaults) {
    const std::vector<StaleFileCase> cases = {
        {"older version", R"({"version": 2, "treasure_action": "keep"})", false},
        {"no version", R"({"treasure_action": "keep"})", false},
        {"version as text", R"({"version": "3"})", false},
        {"not an object", R"([3])", false},
        {"threshold out of bounds", R"({"version": 3, "high_level_treasure_skill_threshold": 4})", true},
        {"rule without secondary",
         R"({"version": 3, "treasure_essence_stats": [{"attribute": "a", "skill": "k"}]})", true},
        {"syntax error", R"({"version": 3,)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(backup_, "an older backup");
        write_file(config_, c.content);
        UserSettingManager manager(config_);
        manager.get_user_setting_ref().treasure_action = Action::KEEP; // must be reset to the default

        manager.load_user_setting();

        EXPECT_EQ(read_file(backup_), c.content);
        EXPECT_EQ(read_file(config_), UserSetting{}.to_file_text());
        EXPECT_EQ(manager.get_user_setting(), UserSetting{});
        EXPECT_TRUE(sink_->has(LogLevel::WARNING, "配置文件版本不匹配或无效，已备份旧配置到：" +
                                                      fs::absolute(backup_).string()));
        EXPECT_TRUE(sink_->has(LogLevel::INFO, "创建并使用默认配置。"));
        EXPECT_EQ(sink_->has_containing(LogLevel::ERROR,
                                        "Failed to load user setting from file " + config_.string() + ": "),
                  c.logs_error);
        EXPECT_EQ(directory_entries(), (std::vector<std::string>{"config.backup.json", "config.json"}));
        logging::log_core().remove_sink(sink_id_);
        sink_ = std::make_shared<CapturingSink>();
        sink_id_ = logging::log_core().add_sink(sink_, LogLevel::TRACE);
    }
}

TEST_F(UserSettingManagerTest, ExplicitPathIsLoadedAndSavedInsteadOfTheSettingsFile) {
    const auto other = dir_ / "other.json";
    UserSettingManager manager(config_);
    manager.load_user_setting(other);
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(config_));
    manager.save_user_setting(dir_ / "copy.json");
    EXPECT_EQ(read_file(dir_ / "copy.json"), UserSetting{}.to_file_text());
}

TEST_F(UserSettingManagerTest, UpdateFromDictIsAFullReplacementAndSaved) {
    UserSettingManager manager(config_);
    manager.get_user_setting_ref().trash_weapon_ids = {"wpn_a"};
    manager.get_user_setting_ref().auto_page_flip = false;

    manager.update_from_dict(json{{"treasure_action", "keep"}});

    UserSetting expected;
    expected.treasure_action = Action::KEEP;
    EXPECT_EQ(manager.get_user_setting(), expected);
    EXPECT_EQ(read_file(config_), expected.to_file_text());
}

TEST_F(UserSettingManagerTest, RejectedUpdatesChangeAndWriteNothing) {
    UserSettingManager manager(config_);
    manager.get_user_setting_ref().trash_weapon_ids = {"wpn_a"};
    const auto before = manager.get_user_setting();

    try {
        manager.update_from_dict(json{{"version", 2}, {"treasure_action", "keep"}});
        FAIL() << "version 2 was accepted";
    } catch (const core::ConfigVersionMismatchError& e) {
        EXPECT_STREQ(e.what(), "Config version mismatch: expected 3, got 2");
    }
    EXPECT_THROW(manager.update_from_dict(json{{"version", 3}, {"high_level_treasure_skill_threshold", 4}}),
                 SettingsValidationError);
    EXPECT_THROW(manager.update_from_dict(
                     json{{"treasure_essence_stats", json::array({{{"attribute", "a"}, {"skill", "k"}}})}}),
                 SettingsValidationError);
    UserSetting stale;
    stale.version = 4;
    stale.treasure_action = Action::KEEP;
    EXPECT_THROW(manager.update_from_user_setting(stale), core::ConfigVersionMismatchError);

    EXPECT_EQ(manager.get_user_setting(), before);
    EXPECT_FALSE(fs::exists(config_));
}

TEST_F(UserSettingManagerTest, UpdateWithoutVersionDefaultsToTheCurrentOne) {
    UserSettingManager manager(config_);
    manager.update_from_dict(
        json{{"treasure_essence_stats",
              json::array({{{"attribute", "a"}, {"secondary", nullptr}, {"skill", "k"}}})}});
    EXPECT_EQ(manager.get_user_setting().version, 3);
    EXPECT_EQ(manager.get_user_setting().treasure_essence_stats,
              (std::vector<EssenceStats>{{"a", std::nullopt, "k"}}));
    EXPECT_TRUE(fs::exists(config_));
}

TEST_F(UserSettingManagerTest, CopiesStayPutWhileTheLiveRecordFollowsUpdates) {
    UserSettingManager manager(config_);
    manager.load_user_setting();
    const UserSetting& live = manager.get_user_setting_ref();
    const UserSetting copy = manager.get_user_setting();

    UserSetting changed;
    changed.trash_action = Action::DEPRECATE_IF_NOT_LOCKED;
    manager.update_from_user_setting(changed);

    EXPECT_EQ(copy.trash_action, Action::UNLOCK);
    EXPECT_EQ(live.trash_action, Action::DEPRECATE_IF_NOT_LOCKED);
    EXPECT_EQ(&live, &manager.get_user_setting_ref());
    EXPECT_EQ(read_file(config_), changed.to_file_text());

    // A later load also shows through the same live record.
    write_file(config_, R"({"version": 3, "trash_action": "keep"})");
    manager.load_user_setting();
    EXPECT_EQ(live.trash_action, Action::KEEP);
}

TEST_F(UserSettingManagerTest, CopiesTakenDuringUpdatesAreNeverHalfApplied) {
    // Every update saves with an fsync; on a memory file system that costs little, so the updates
    // come fast enough for the copies to run into them.
    const fs::path memory_dir = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : dir_;
    const fs::path file = memory_dir / ("gemsight_settings_race_" + std::to_string(::getpid()) + ".json");
    UserSettingManager manager(file);
    UserSetting first;
    first.trash_weapon_ids = {"a", "b", "c"};
    first.treasure_action = Action::KEEP;
    UserSetting second;
    second.trash_weapon_ids = {"x"};
    second.treasure_essence_stats = {{"s1", "s2", "s3"}, {"s4", std::nullopt, "s5"}};
    second.auto_page_flip = false;

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            manager.update_from_user_setting(i % 2 == 0 ? first : second);
        }
        done = true;
    });
    int torn = 0;
    while (!done) {
        const auto copy = manager.get_user_setting();
        torn += (copy == first || copy == second || copy == UserSetting{}) ? 0 : 1;
    }
    writer.join();
    fs::remove(file);
    EXPECT_EQ(torn, 0);
}

TEST_F(UserSettingManagerTest, InterruptedSaveLeavesTheOldFileWhole) {
    for (const std::string stage : {"partial", "before_rename"}) {
        SCOPED_TRACE(stage);
        const std::string old_text = R"({"version": 3, "trash_weapon_ids": ["keep_me"]})";
        write_file(config_, old_text);
        UserSettingManager manager(config_, [&stage](std::string_view at) {
            if (at == stage) {
                throw std::runtime_error("disk full");
            }
        });
        manager.load_user_setting();

        // The update still applies in memory; only the write failed, and it is logged, not raised.
        EXPECT_NO_THROW(manager.update_from_dict(json{{"treasure_action", "keep"}}));
        EXPECT_EQ(manager.get_user_setting().treasure_action, Action::KEEP);
        EXPECT_EQ(read_file(config_), old_text);
        EXPECT_EQ(directory_entries(), std::vector<std::string>{"config.json"}); // no temporary file left
        EXPECT_TRUE(sink_->has(LogLevel::ERROR,
                               "Failed to save user setting to file: " + fs::absolute(config_).string()));
    }
}

TEST_F(UserSettingManagerTest, SaveIntoAMissingDirectoryIsLoggedNotRaised) {
    UserSettingManager manager(dir_ / "absent" / "config.json");
    EXPECT_NO_THROW(manager.save_user_setting());
    EXPECT_TRUE(sink_->has_containing(LogLevel::ERROR, "Failed to save user setting to file: "));
}

TEST_F(UserSettingManagerTest, StaleFileThatCannotBeMovedAsideIsNotOverwritten) {
    write_file(config_, R"({"version": 1})");
    // A non-empty directory at the backup path makes the move fail.
    fs::create_directories(backup_ / "occupied");
    write_file(backup_ / "occupied" / "x", "x");
    UserSettingManager manager(config_);
    EXPECT_THROW(manager.load_user_setting(), fs::filesystem_error);
    EXPECT_EQ(read_file(config_), R"({"version": 1})");
}

TEST_F(UserSettingManagerTest, OneManagerPerAbsolutePath) {
    fs::create_directories(dir_ / "real");
    std::error_code link_error;
    fs::create_directory_symlink(dir_ / "real", dir_ / "link", link_error);
    if (link_error) {
        GTEST_SKIP() << "this system cannot make directory symlinks: " << link_error.message();
    }
    const auto absolute = dir_ / "real" / "config.json";

    auto& by_absolute = get_user_setting_manager_at(absolute);
    EXPECT_EQ(&get_user_setting_manager_at(fs::relative(absolute, fs::current_path())), &by_absolute);
    EXPECT_EQ(&get_user_setting_manager_at(dir_ / "real" / ".." / "real" / "config.json"), &by_absolute);
    EXPECT_EQ(&get_user_setting_manager_at(dir_ / "link" / "config.json"), &by_absolute);
    EXPECT_NE(&get_user_setting_manager_at(dir_ / "real" / "other.json"), &by_absolute);
    EXPECT_TRUE(by_absolute.settings_file().is_absolute());
}

} // namespace
} // namespace gemsight::settings
