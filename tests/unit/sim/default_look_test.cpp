// Without a skin the game looks exactly as it always has: every frame below hashes to the value
// recorded from the renderer before skins existed (same fonts, same colours, same icons).
#include "sim/render/screen_renderer.hpp"

#include "sim_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace gemsight::sim {
namespace {

using testing::make_game;

// FNV-1a over the frame's size and pixel bytes, row by row.
std::uint64_t frame_hash(const cv::Mat& image) {
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= 1099511628211ULL;
    };
    for (const int dimension : {image.cols, image.rows, image.type()}) {
        for (int shift = 0; shift < 32; shift += 8) {
            mix(static_cast<std::uint8_t>(static_cast<unsigned>(dimension) >> shift));
        }
    }
    const std::size_t row_bytes = static_cast<std::size_t>(image.cols) * image.elemSize();
    for (int row = 0; row < image.rows; ++row) {
        const auto* bytes = image.ptr<std::uint8_t>(row);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            mix(bytes[i]);
        }
    }
    return hash;
}

std::string hex(std::uint64_t value) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A game showing every drawn element: locked and deprecated cards, the selection, a scrolled grid.
NorvaneGame marked_game() {
    NorvaneGame game = make_game(120, 11);
    game.set_marks(0, true, false);
    game.set_marks(1, false, true);
    game.set_marks(2, true, true);
    game.set_marks(9, true, true);
    game.select(2);
    return game;
}

struct DefaultFrame {
    const char* name;
    core::Size size;
    Screen screen;
    int scroll_rows;
    FrameOverlay overlay;
    std::uint64_t hash;
};

TEST(DefaultLook, FramesWithoutASkinAreByteIdenticalToTheRecordedOnes) {
    Essence stale = marked_game().inventory()[9];
    const DefaultFrame frames[] = {
        {"essence 1920x1080", {1920, 1080}, Screen::essence, 0, {}, 0xfef0f643c302a95a},
        {"essence 2560x1440 scrolled", {2560, 1440}, Screen::essence, 3, {}, 0xe718801f677eac6a},
        {"essence 1366x768", {1366, 768}, Screen::essence, 0, {}, 0x91b30ee80d7c9b5e},
        {"essence 3440x1440", {3440, 1440}, Screen::essence, 1, {}, 0x3b550b803b64d337},
        {"essence toast", {1920, 1080}, Screen::essence, 0, {.toast_top = 210.0}, 0xef74214ac6f25354},
        {"essence stale panel",
         {1920, 1080},
         Screen::essence,
         0,
         {.stale_panel = true, .panel_essence = stale},
         0x7d4d4406d2da0900},
        {"delivery 1920x1080", {1920, 1080}, Screen::delivery, 0, {}, 0x191e1cb5bc7888d2},
        {"delivery 2560x1440", {2560, 1440}, Screen::delivery, 0, {}, 0x0d3621f69029ce1c},
        {"other 1920x1080", {1920, 1080}, Screen::other, 0, {}, 0x14f4cd8b6c6ffe5a},
    };
    ScreenRenderer renderer;
    for (const auto& frame : frames) {
        NorvaneGame game = marked_game();
        game.set_screen(frame.screen);
        game.set_scroll_rows(frame.scroll_rows);
        const std::uint64_t hash = frame_hash(renderer.render(game, frame.size, frame.overlay));
        EXPECT_EQ(hex(hash), hex(frame.hash)) << frame.name;
    }
}

} // namespace
} // namespace gemsight::sim
