// The window command's state file: replaced whole, never left half-written, and a failed write
// keeps the previous content.
#include "sim/app/state_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace gemsight::sim {
namespace {

// Whether a directory without write permission stops this process from writing into it: not for
// root, and not on Windows, where the permission bits are only the read-only attribute.
bool read_only_directories_stop_writes() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() != 0;
#endif
}

class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("gemsight-state-file-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir_;
};

TEST_F(StateFileTest, ReplacesTheWholeFileAndLeavesNothingBeside) {
    const auto path = dir_ / "state.json";
    write_state_file(path, {{"selected_index", 1}, {"inventory", nlohmann::ordered_json::array({1, 2, 3})}});
    write_state_file(path, {{"selected_index", 2}});
    EXPECT_EQ(nlohmann::json::parse(read(path)), nlohmann::json({{"selected_index", 2}}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()),
              1);
}

TEST_F(StateFileTest, AFailedWriteKeepsThePreviousStateAndNamesTheFile) {
    const auto path = dir_ / "state.json";
    write_state_file(path, {{"selected_index", 1}});
    const auto before = read(path);
    if (!read_only_directories_stop_writes()) {
        // A missing directory fails for everyone.
        EXPECT_THROW(write_state_file(dir_ / "missing" / "state.json", {{"selected_index", 2}}),
                     std::runtime_error);
    } else {
        std::filesystem::permissions(dir_,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        try {
            write_state_file(path, {{"selected_index", 2}});
            ADD_FAILURE() << "the write should fail";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("state.json"), std::string::npos) << e.what();
        }
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    }
    EXPECT_EQ(read(path), before);
}

} // namespace
} // namespace gemsight::sim
