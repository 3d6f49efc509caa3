#include "platform/x11/x11_hotkey_facility.hpp"

#include "logging/log_core.hpp"
#include "platform/x11/x11_keyboard_tools.hpp"
#include "private_x_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern "C" char** environ; // NOLINT: POSIX declares it nowhere

namespace gemsight::platform::x11 {
namespace {

using namespace std::chrono_literals;

// Generous: only a press that never arrives gets near it.
constexpr auto PRESS_WAIT = 10s;

struct Press {
    std::string key;
    std::thread::id thread;
};

// Handlers that record each press and the thread it ran on.
class PressLog {
public:
    core::HotkeyHandler handler() {
        return [this](const std::string& key) {
            {
                std::lock_guard lock(mutex_);
                presses_.push_back({key, std::this_thread::get_id()});
            }
            changed_.notify_all();
        };
    }
    // The presses so far, once there are at least `count`.
    std::vector<Press> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, PRESS_WAIT, [&] { return presses_.size() >= count; }))
            << "only " << presses_.size() << " of " << count << " presses arrived";
        return presses_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Press> presses_;
};

std::vector<std::string> keys_of(const std::vector<Press>& presses) {
    std::vector<std::string> keys;
    for (const auto& press : presses) {
        keys.push_back(press.key);
    }
    return keys;
}

// Keeps every record, and lets a test await one.
class WaitableSink : public logging::Sink {
public:
    void write(const logging::LogRecord& record) override {
        {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        }
        changed_.notify_all();
    }
    [[nodiscard]] std::vector<std::string> messages(logging::LogLevel level, const std::string& part = {}) {
        std::lock_guard lock(mutex_);
        return matching(level, part);
    }
    // The messages at `level` containing `part`, once there are at least `count`.
    std::vector<std::string> wait_for(logging::LogLevel level, const std::string& part, std::size_t count) {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(
            changed_.wait_for(lock, PRESS_WAIT, [&] { return matching(level, part).size() >= count; }))
            << "only " << matching(level, part).size() << " of " << count << " lines with \"" << part << "\"";
        return matching(level, part);
    }

private:
    std::vector<std::string> matching(logging::LogLevel level, const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& record : records_) {
            if (record.level == level && record.message.find(part) != std::string::npos) {
                out.push_back(record.message);
            }
        }
        return out;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<logging::LogRecord> records_;
};

class LogCapture {
public:
    LogCapture() : id_(logging::log_core().add_sink(sink_, logging::LogLevel::TRACE)) {}
    ~LogCapture() { logging::log_core().remove_sink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    [[nodiscard]] std::vector<std::string> debug_lines() const {
        return sink_->messages(logging::LogLevel::DEBUG);
    }
    [[nodiscard]] std::vector<std::string> warnings() const {
        return sink_->messages(logging::LogLevel::WARNING);
    }
    std::vector<std::string> wait_for(logging::LogLevel level, const std::string& part, std::size_t count) {
        return sink_->wait_for(level, part, count);
    }

private:
    std::shared_ptr<WaitableSink> sink_ = std::make_shared<WaitableSink>();
    logging::SinkId id_;
};

// A display of the test's own: a program binding the same keys on a shared display (the real
// gemsight in an end-to-end test running alongside) would take them from these tests.
class X11HotkeyFacilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new test_support::PrivateXServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (server_->display().empty()) {
            if (std::getenv("GEMSIGHT_TEST_DISPLAY_PROVIDED") != nullptr) {
                FAIL() << "cannot start Xvfb (scripts/install-deps installs it)";
            }
            GTEST_SKIP() << "cannot start Xvfb";
        }
        keyboard_ = std::make_unique<XTestKeyboard>(display());
    }
    void TearDown() override {
        if (keyboard_) {
            keyboard_->set_num_lock(false);
        }
        if (layout_changed_) {
            set_layout("us"); // the server keeps a layout across tests
        }
    }

    // Loads a keyboard layout into the server as a player's desktop would, and reopens the test's
    // keyboard so it types in that layout.
    void set_layout(const std::string& layout) {
        layout_changed_ = layout != "us";
        const std::string display_name = display();
        const char* argv[] = {"setxkbmap", "-display", display_name.c_str(), layout.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, "setxkbmap", nullptr, nullptr, const_cast<char* const*>(argv), environ),
                  0)
            << "setxkbmap is missing (scripts/install-deps installs x11-xkb-utils)";
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "setxkbmap " << layout << " failed";
        keyboard_ = std::make_unique<XTestKeyboard>(display());
    }

    [[nodiscard]] static const std::string& display() { return server_->display(); }

    static test_support::PrivateXServer* server_;
    std::unique_ptr<XTestKeyboard> keyboard_;
    bool layout_changed_ = false;
};

test_support::PrivateXServer* X11HotkeyFacilityTest::server_ = nullptr;

TEST_F(X11HotkeyFacilityTest, APressedKeyReachesItsHandlerOnTheFacilitysThread) {
    X11HotkeyFacility facility(display());
    PressLog log;
    for (const char* key : {"[", "]", "\\", "alt+delete", "="}) {
        ASSERT_TRUE(facility.bind(key, log.handler())) << key;
    }
    keyboard_->press("]");
    keyboard_->press("delete"); // Delete without Alt is not bound
    keyboard_->press("alt+delete");
    keyboard_->press("\\");
    keyboard_->press("=");
    keyboard_->press("[");
    const auto presses = log.wait_for(5);
    EXPECT_EQ(keys_of(presses), (std::vector<std::string>{"]", "alt+delete", "\\", "=", "["}));
    for (const auto& press : presses) {
        EXPECT_NE(press.thread, std::this_thread::get_id());
        EXPECT_EQ(press.thread, presses.front().thread); // the facility's one event thread
    }
}

TEST_F(X11HotkeyFacilityTest, HoldingAKeyFiresOnceAndEachNewPressAgain) {
    X11HotkeyFacility facility(display());
    PressLog log;
    LogCapture capture;
    ASSERT_TRUE(facility.bind("]", log.handler()));
    ASSERT_TRUE(facility.bind("[", log.handler()));
    // A quick repeat (after 50 ms, every 10 ms) makes a short hold repeat as often as a long one would.
    const auto previous_rate = keyboard_->set_auto_repeat_rate(50, 10);
    struct RateRestorer {
        XTestKeyboard& keyboard;
        std::pair<unsigned int, unsigned int> rate;
        ~RateRestorer() { keyboard.set_auto_repeat_rate(rate.first, rate.second); }
    } restore_rate{*keyboard_, previous_rate};

    for (int hold = 1; hold <= 2; ++hold) {
        keyboard_->hold("]");
        std::this_thread::sleep_for(300ms); // the player's finger stays down: this is the scenario itself
        keyboard_->release("]");
        // "[" after the release: the server delivers in order, so every repeat of "]" came before it.
        keyboard_->press("[");
        log.wait_for(2 * static_cast<std::size_t>(hold));
    }
    keyboard_->press("]");
    EXPECT_EQ(keys_of(log.wait_for(5)), (std::vector<std::string>{"]", "[", "]", "[", "]"}));

    // The holds did repeat: the facility saw the repeats and let them pass.
    const auto records = capture.debug_lines();
    const auto ignored = std::count_if(records.begin(), records.end(), [](const std::string& line) {
        return line.find("repeats while it was held were ignored") != std::string::npos;
    });
    EXPECT_EQ(ignored, 2);
}

TEST_F(X11HotkeyFacilityTest, KeysFireWithNumLockOn) {
    X11HotkeyFacility facility(display());
    PressLog log;
    ASSERT_TRUE(facility.bind("]", log.handler()));
    ASSERT_TRUE(facility.bind("alt+delete", log.handler()));
    keyboard_->set_num_lock(true);
    ASSERT_TRUE(keyboard_->num_lock_on());
    keyboard_->press("]");
    keyboard_->press("alt+delete");
    EXPECT_EQ(keys_of(log.wait_for(2)), (std::vector<std::string>{"]", "alt+delete"}));
}

TEST_F(X11HotkeyFacilityTest, AKeyHeldByAnotherClientWarnsAndTheOthersStillWork) {
    ForeignKeyGrabber other(display());
    ASSERT_TRUE(other.grab("]"));
    X11HotkeyFacility facility(display());
    PressLog log;
    LogCapture capture;
    EXPECT_TRUE(facility.bind("[", log.handler()));
    EXPECT_FALSE(facility.bind("]", log.handler()));
    EXPECT_TRUE(facility.bind("alt+delete", log.handler()));
    EXPECT_EQ(capture.warnings(), std::vector<std::string>{"热键 \"]\" 已被其他程序占用，无法注册"});
    keyboard_->press("]"); // goes to the other client
    keyboard_->press("alt+delete");
    keyboard_->press("[");
    EXPECT_EQ(keys_of(log.wait_for(2)), (std::vector<std::string>{"alt+delete", "["}));
}

TEST_F(X11HotkeyFacilityTest, UnbindingReleasesEveryGrabAndBindingAgainWorks) {
    X11HotkeyFacility facility(display());
    PressLog log;
    const std::vector<std::string> keys = {"[", "]", "\\", "alt+delete", "="};
    for (const auto& key : keys) {
        ASSERT_TRUE(facility.bind(key, log.handler())) << key;
    }
    {
        ForeignKeyGrabber other(display());
        EXPECT_FALSE(other.grab("["));
    }
    facility.unbind_all();
    {
        ForeignKeyGrabber other(display()); // all lock variants, as the facility grabbed them
        for (const auto& key : keys) {
            EXPECT_TRUE(other.grab(key)) << key;
        }
    }
    ASSERT_TRUE(facility.bind("[", log.handler()));
    keyboard_->press("[");
    EXPECT_EQ(keys_of(log.wait_for(1)), std::vector<std::string>{"["});
}

TEST_F(X11HotkeyFacilityTest, KeyTextsTheKeyboardCannotTypeAreWarnings) {
    X11HotkeyFacility facility(display());
    LogCapture capture;
    EXPECT_FALSE(facility.bind("hyper+a", [](const std::string&) {}));
    EXPECT_FALSE(facility.bind("alt+nosuchkey", [](const std::string&) {}));
    EXPECT_EQ(capture.warnings(), (std::vector<std::string>{
                                      "Cannot bind hotkey \"hyper+a\": not a key combination",
                                      "Cannot bind hotkey \"alt+nosuchkey\": unknown key name \"nosuchkey\"",
                                  }));
}

TEST_F(X11HotkeyFacilityTest, AHandlerMayUnbindEveryKey) {
    X11HotkeyFacility facility(display());
    PressLog log;
    auto record = log.handler();
    ASSERT_TRUE(facility.bind("[", [&](const std::string& key) {
        facility.unbind_all();
        record(key);
    }));
    keyboard_->press("[");
    EXPECT_EQ(keys_of(log.wait_for(1)), std::vector<std::string>{"["});
    // The retired event thread is joined here, after it has released its grabs.
    ASSERT_TRUE(facility.bind("]", log.handler()));
    facility.unbind_all();
    ForeignKeyGrabber other(display());
    EXPECT_TRUE(other.grab("["));
}

// Each layout types the hotkeys' symbols on its own keys and levels: "]" is AltGr+9 on a German
// keyboard and AltGr+")" on a French one. The key under the symbol typed without AltGr is the player's
// (9, ß, ")"), and must neither fire nor be taken from other programs.
struct LayoutCase {
    std::string layout;
    std::vector<std::pair<std::string, std::string>> keys; // hotkey, what its key types without modifiers
};

class X11HotkeyLayoutTest : public X11HotkeyFacilityTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(X11HotkeyLayoutTest, TheLayoutsCombinationFiresAndThePlainKeyStaysFree) {
    const LayoutCase& layout = GetParam();
    set_layout(layout.layout);
    X11HotkeyFacility facility(display());
    PressLog log;
    std::vector<std::string> hotkeys;
    for (const auto& [hotkey, plain] : layout.keys) {
        ASSERT_TRUE(facility.bind(hotkey, log.handler())) << hotkey;
        hotkeys.push_back(hotkey);
    }
    {
        ForeignKeyGrabber other(display());
        for (const auto& [hotkey, plain] : layout.keys) {
            EXPECT_TRUE(other.grab(plain)) << "plain \"" << plain << "\" was taken for \"" << hotkey << "\"";
            EXPECT_FALSE(other.grab(hotkey)) << hotkey << " is not held by the facility";
        }
    }
    for (const auto& [hotkey, plain] : layout.keys) {
        keyboard_->press(plain);
    }
    for (const auto& hotkey : hotkeys) {
        keyboard_->press(hotkey);
    }
    // Delivered in order: a plain key that fired would come before the combinations.
    EXPECT_EQ(keys_of(log.wait_for(hotkeys.size())), hotkeys);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, X11HotkeyLayoutTest,
    ::testing::Values(
        LayoutCase{"de", {{"]", "9"}, {"[", "8"}, {"\\", "ssharp"}, {"=", "0"}, {"alt+delete", "delete"}}},
        LayoutCase{
            "fr", {{"]", "parenright"}, {"[", "parenleft"}, {"\\", "underscore"}, {"alt+delete", "delete"}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.layout; });

TEST_F(X11HotkeyFacilityTest, KeysFollowANewLayoutAndOneTheLayoutLacksComesBackWithIt) {
    set_layout("de");
    X11HotkeyFacility facility(display());
    PressLog log;
    LogCapture capture;
    ASSERT_TRUE(facility.bind("]", log.handler()));
    ASSERT_TRUE(facility.bind("ssharp", log.handler()));

    // A US layout: "]" has a key of its own, and no key types ß.
    set_layout("us");
    EXPECT_EQ(capture.wait_for(logging::LogLevel::WARNING, "ssharp", 1),
              std::vector<std::string>{
                  "Hotkey \"ssharp\" no longer works: the keyboard's current layout has no key \"ssharp\""});
    capture.wait_for(logging::LogLevel::DEBUG, "follows the keyboard layout", 1);
    keyboard_->press("]");
    EXPECT_EQ(keys_of(log.wait_for(1)), std::vector<std::string>{"]"});

    // Back to German: both keys are placed again.
    set_layout("de");
    capture.wait_for(logging::LogLevel::DEBUG, "follows the keyboard layout", 3);
    keyboard_->press("9");
    keyboard_->press("ssharp");
    keyboard_->press("]");
    EXPECT_EQ(keys_of(log.wait_for(3)), (std::vector<std::string>{"]", "ssharp", "]"}));
    EXPECT_EQ(capture.warnings().size(), 1U) << "the missing key is told once";
}

TEST_F(X11HotkeyFacilityTest, ASymbolNoKeyOfTheLayoutTypesIsAWarning) {
    X11HotkeyFacility facility(display());
    LogCapture capture;
    EXPECT_FALSE(facility.bind("ssharp", [](const std::string&) {}));
    EXPECT_EQ(capture.warnings(),
              std::vector<std::string>{
                  "Cannot bind hotkey \"ssharp\": the keyboard's current layout has no key \"ssharp\""});
}

} // namespace
} // namespace gemsight::platform::x11
