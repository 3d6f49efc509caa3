// Skins: what a skin file may say and what it may not, and that a skinned frame changes the text and
// colours while every box of the layout stays where it was.
#include "sim/render/skin.hpp"

#include "sim/render/screen_renderer.hpp"
#include "sim_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gemsight::sim {
namespace {

using testing::make_game;

// Absolute as the system sees it (on Windows with its drive), so a skin in another folder finds it.
const std::filesystem::path uming_font =
    std::filesystem::absolute("/usr/share/fonts/truetype/arphic/uming.ttc");

std::filesystem::path shipped_skin(const std::string& name) {
    return std::filesystem::path(GEMSIGHT_SOURCE_DIR) / "sim" / "skins" / (name + ".json");
}

class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("norvane_skin_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path write_image(const std::string& name, const cv::Mat& image) const {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(cv::imwrite(path.string(), image));
        return path;
    }

    std::filesystem::path dir_;
};

// A game whose selected essence is locked and deprecated, with more marked cards in view.
NorvaneGame marked_game(int selected = 2) {
    NorvaneGame game = make_game(60, 11);
    game.set_marks(0, true, false);
    game.set_marks(1, false, true);
    game.set_marks(2, true, true);
    game.set_marks(5, false, false);
    game.select(selected);
    return game;
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

cv::Mat pixels_of(const cv::Mat& image, const cv::Scalar& colour) {
    cv::Mat mask;
    cv::inRange(image, colour, colour, mask);
    return mask;
}

// The smallest rectangle holding every pixel of exactly `colour` inside `area`, in image coordinates.
cv::Rect colour_box(const cv::Mat& image, const cv::Scalar& colour, const cv::Rect& area) {
    const cv::Rect clipped = area & cv::Rect(0, 0, image.cols, image.rows);
    const cv::Rect box = cv::boundingRect(pixels_of(image(clipped), colour));
    return box.empty() ? box : box + clipped.tl();
}

// The box of the pixels that differ from the fill colour of the row's left end: the ink of a text row.
cv::Rect ink_box(const cv::Mat& image, const cv::Rect& area) {
    const cv::Mat region = image(area);
    const cv::Vec3b fill = region.at<cv::Vec3b>(0, 0);
    cv::Mat differs;
    cv::inRange(region, cv::Scalar(fill[0], fill[1], fill[2]), cv::Scalar(fill[0], fill[1], fill[2]),
                differs);
    cv::bitwise_not(differs, differs);
    const cv::Rect box = cv::boundingRect(differs);
    return box.empty() ? box : box + area.tl();
}

TEST_F(SkinFolder, BadSkinsAreRefusedNamingTheKey) {
    write("not_a_font.ttf", "plain text, not a font");
    write_image("flat.png", cv::Mat(8, 8, CV_8UC3, cv::Scalar(10, 20, 30)));
    write_image("photo.jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(10, 20, 30)));
    write_image("huge.png", cv::Mat(8, 1100, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
    write_image("ok.png", cv::Mat(8, 8, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
    write("truncated.png", std::string("\x89PNG\r\n\x1a\n", 8) + "not the rest of a PNG");
    const struct {
        std::string json;
        const char* says;
    } cases[] = {
        {R"({"colour": {}})", "key 'colour': unknown key"},
        {R"({"colors": {"panel": "red"}})", "key 'colors.panel': expected a colour as \"#rrggbb\""},
        {R"({"colors": {"panel": "#12345"}})", "key 'colors.panel'"},
        {R"({"colors": {"text": "#12345g"}})", "key 'colors.text'"},
        {R"({"colors": {"text_dim": "123456"}})", "key 'colors.text_dim'"},
        {R"({"colors": {"lock_on": 16777215}})", "key 'colors.lock_on'"},
        {R"({"colors": {"accent": "#ffffff"}})", "key 'colors.accent': unknown colour"},
        {R"({"colors": "#ffffff"})", "key 'colors': expected an object"},
        {R"({"text_scale": 0.79})", "key 'text_scale': must be between 0.8 and 1.25"},
        {R"({"text_scale": 1.26})", "key 'text_scale': must be between 0.8 and 1.25"},
        {R"({"text_scale": "1.0"})", "key 'text_scale': expected a number"},
        {R"({"font": "missing.ttf"})", "key 'font': file not found"},
        {R"({"font": "not_a_font.ttf"})", "key 'font': not a TrueType/OpenType font"},
        {R"({"font": 3})", "key 'font': expected a file name"},
        {"{\"font\": " + nlohmann::json(uming_font.generic_string()).dump() + ", \"font_index\": 99}",
         "key 'font_index': the font has no face 99"},
        {R"({"font_index": -1})", "key 'font_index'"},
        {R"({"font_index": 1.5})", "key 'font_index'"},
        {R"({"icons": {"bin": "missing.png"}})", "key 'icons.bin': file not found"},
        {R"({"icons": {"bin": "photo.jpg"}})", "key 'icons.bin': not a PNG file"},
        {R"({"icons": {"lock_open": "flat.png"}})",
         "key 'icons.lock_open': the PNG file has no alpha channel"},
        {R"({"icons": {"lock_closed": "truncated.png"}})", "key 'icons.lock_closed': cannot decode"},
        {R"({"icons": {"lock_closed": "huge.png"}})", "key 'icons.lock_closed': the picture is larger"},
        {R"({"icons": {"star": "ok.png"}})", "key 'icons.star': unknown icon"},
        {R"({"icons": ["ok.png"]})", "key 'icons': expected an object"},
        {R"([1, 2])", "must be a JSON object"},
        {R"({"font": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = write("skin.json", c.json);
        try {
            (void)load_skin(file);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << c.json << " -> " << message;
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        }
    }
    EXPECT_THROW((void)load_skin(dir_ / "no_such_skin.json"), std::invalid_argument);
}

TEST_F(SkinFolder, PathsAreRelativeToTheSkinFile) {
    write_image("theme/icons/bin.png", cv::Mat(12, 10, CV_8UC4, cv::Scalar(10, 20, 30, 255)));
    std::filesystem::create_directories(dir_ / "theme" / "fonts");
    std::filesystem::copy_file(std::filesystem::absolute(default_font_path),
                               dir_ / "theme" / "fonts" / "face.ttc");
    const nlohmann::json json{
        {"font", "fonts/face.ttc"}, {"font_index", 1}, {"icons", {{"bin", "icons/bin.png"}}}};
    const Skin skin = load_skin(write("theme/skin.json", json.dump())); // the working directory is elsewhere
    ASSERT_TRUE(skin.font.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*skin.font, dir_ / "theme" / "fonts" / "face.ttc"));
    EXPECT_EQ(skin.font_index, 1);
    EXPECT_EQ(skin.look.icons.bin.size(), cv::Size(10, 12));
    EXPECT_TRUE(skin.look.icons.lock_open.empty());
    EXPECT_EQ(skin.text_scale, 1.0);
}

TEST_F(SkinFolder, MissingKeysKeepTheGamesLook) {
    const NorvaneGame game = marked_game();
    const core::Size size{1920, 1080};
    ScreenRenderer plain;
    const cv::Mat expected = plain.render(game, size);
    ScreenRenderer empty_skin(load_skin(write("empty.json", "{}")));
    EXPECT_TRUE(same_pixels(empty_skin.render(game, size), expected));

    // Only the panel's colour: everything outside the panel is as before, the panel is filled anew.
    ScreenRenderer panel_only(load_skin(write("panel.json", R"({"colors": {"panel": "#402010"}})")));
    const cv::Mat frame = panel_only.render(game, size);
    const GameLayout layout(size);
    cv::Mat scratch;
    const cv::Rect panel = Canvas(scratch, layout.unit()).rect(layout.panel());
    cv::Mat outside_before = expected.clone();
    cv::Mat outside_after = frame.clone();
    outside_before(panel).setTo(cv::Scalar::all(0));
    outside_after(panel).setTo(cv::Scalar::all(0));
    EXPECT_TRUE(same_pixels(outside_before, outside_after));
    EXPECT_EQ(colour_box(frame, {0x10, 0x20, 0x40}, {0, 0, frame.cols, frame.rows}),
              colour_box(expected, palette::panel, {0, 0, frame.cols, frame.rows}));
    const cv::Rect filled = colour_box(frame, {0x10, 0x20, 0x40}, {0, 0, frame.cols, frame.rows});
    EXPECT_EQ(filled & panel, filled); // the panel's box less its frame
    EXPECT_GT(filled.area(), panel.area() * 97 / 100);
}

struct SkinCase {
    const char* skin;
    core::Size size;
};

class ShippedSkin : public ::testing::TestWithParam<SkinCase> {
protected:
    void SetUp() override {
        skin_ = load_skin(shipped_skin(GetParam().skin));
        skinned_ = std::make_unique<ScreenRenderer>(skin_);
    }
    [[nodiscard]] const LookColours& colours() const { return skin_.look.colours; }

    Skin skin_;
    std::unique_ptr<ScreenRenderer> skinned_;
    ScreenRenderer plain_;
};

TEST_P(ShippedSkin, ColouredBoxesStayWhereTheLayoutPutsThem) {
    const core::Size size = GetParam().size;
    const GameLayout layout(size);
    cv::Mat scratch;
    const Canvas canvas(scratch, layout.unit());
    const cv::Rect whole{0, 0, size.width, size.height};
    for (const int selected : {2, 5}) { // locked and deprecated, then neither
        SCOPED_TRACE(selected);
        const NorvaneGame game = marked_game(selected);
        const bool marked = selected == 2;
        const cv::Mat before = plain_.render(game, size);
        const cv::Mat after = skinned_->render(game, size);
        ASSERT_EQ(after.size(), before.size());

        const cv::Rect panel_fill = colour_box(after, colours().panel, whole);
        EXPECT_EQ(panel_fill & canvas.rect(layout.panel()), panel_fill);
        EXPECT_EQ(colour_box(after, colours().panel, whole), colour_box(before, palette::panel, whole));
        EXPECT_EQ(colour_box(after, colours().background, whole), colour_box(before, palette::screen, whole));
        // Each card in view: its fill covers the same box as before.
        for (int index = 0; index < 2 * layout.columns(); ++index) {
            const UiRect ui =
                layout.card_rect(index % layout.columns(),
                                 GameLayout::first_card_y + GameLayout::pitch_y * (index / layout.columns()));
            const cv::Rect card = canvas.rect(ui);
            const cv::Rect around{card.x - 6, card.y - 6, card.width + 12, card.height + 12};
            EXPECT_EQ(colour_box(after, colours().card, around), colour_box(before, palette::card, around))
                << "card " << index;
            EXPECT_FALSE(colour_box(after, colours().card, around).empty()) << "card " << index;
        }
        // The buttons: the state colours fill exactly the buttons' boxes.
        const cv::Rect lock = canvas.rect(layout.lock_button());
        const cv::Rect deprecate = canvas.rect(layout.deprecate_button());
        const cv::Rect panel = canvas.rect(layout.panel());
        EXPECT_EQ(colour_box(after, marked ? colours().lock_on : colours().button_idle, lock), lock);
        EXPECT_EQ(colour_box(after, marked ? colours().deprecate_on : colours().button_idle, deprecate),
                  deprecate);
        if (marked) {
            EXPECT_EQ(colour_box(after, colours().lock_on, panel), lock);
            EXPECT_EQ(colour_box(after, colours().deprecate_on, panel), deprecate);
        }
        // The game's data keeps its colours: the rarity bar and the level marks are as before.
        const cv::Rect rarity = canvas.rect(layout.rarity_bar());
        EXPECT_TRUE(same_pixels(after(rarity), before(rarity)));
        const Essence& shown = *game.selected_essence();
        for (int row = 0; row < 3; ++row) {
            if (!shown.stats[static_cast<std::size_t>(row)]) {
                continue; // an empty row has no marks
            }
            for (int pip = 0; pip < (row == 2 ? max_skill_level : max_level); ++pip) {
                const cv::Point centre{canvas.px(layout.level_pip_x(pip)),
                                       canvas.py(GameLayout::level_pip_y(row))};
                EXPECT_EQ(after.at<cv::Vec3b>(centre), before.at<cv::Vec3b>(centre)) << row << " " << pip;
            }
        }
    }
}

TEST_P(ShippedSkin, TextIsRedrawnInTheSkinsFontAndColourAtTheSamePlace) {
    const core::Size size = GetParam().size;
    const GameLayout layout(size);
    cv::Mat scratch;
    const Canvas canvas(scratch, layout.unit());
    const NorvaneGame game = marked_game();
    const cv::Mat before = plain_.render(game, size);
    const cv::Mat after = skinned_->render(game, size);
    const cv::Rect panel = canvas.rect(layout.panel());
    const double unit = layout.unit();
    for (int row = 0; row < 3; ++row) {
        if (!game.selected_essence()->stats[static_cast<std::size_t>(row)]) {
            continue;
        }
        SCOPED_TRACE(row);
        const int centre = canvas.py(GameLayout::stat_name_centre_y(row));
        const int half = static_cast<int>(14 * unit); // clear of the level marks below
        const cv::Rect band{canvas.px(layout.stat_name_left()) - 6, centre - half,
                            panel.br().x - 6 - canvas.px(layout.stat_name_left()), 2 * half};
        const cv::Rect old_ink = ink_box(before, band);
        const cv::Rect new_ink = ink_box(after, band);
        ASSERT_FALSE(new_ink.empty());
        // Other glyphs: many text pixels differ; the strokes' cores have the skin's text colour.
        cv::Mat difference;
        cv::absdiff(before(band), after(band), difference);
        cv::cvtColor(difference, difference, cv::COLOR_BGR2GRAY);
        EXPECT_GT(cv::countNonZero(difference), new_ink.area() / 4);
        EXPECT_GT(cv::countNonZero(pixels_of(after(band), colours().text)), 10);
        // Where the layout puts it: the same left edge and line centre, give or take the glyphs' bearings.
        EXPECT_NEAR(new_ink.x, old_ink.x, 3 * unit);
        EXPECT_NEAR(new_ink.y + new_ink.height / 2.0, old_ink.y + old_ink.height / 2.0, 3 * unit);
    }
}

INSTANTIATE_TEST_SUITE_P(SkinsAndSizes, ShippedSkin,
                         ::testing::Values(SkinCase{"noto_slate", {1920, 1080}},
                                           SkinCase{"noto_slate", {2560, 1440}},
                                           SkinCase{"uming_ink", {1920, 1080}},
                                           SkinCase{"uming_ink", {2560, 1440}}),
                         [](const auto& info) {
                             return std::string(info.param.skin) + "_" +
                                    std::to_string(info.param.size.width) + "x" +
                                    std::to_string(info.param.size.height);
                         });

TEST_F(SkinFolder, TheSkinsIconsFillTheBoxesOfTheDrawnOnes) {
    // A solid icon shows where it is drawn: exactly the boxes of the game's own icons.
    const cv::Scalar solid{200, 40, 160, 255};
    write_image("solid.png", cv::Mat(40, 40, CV_8UC4, solid));
    const Skin skin = load_skin(
        write("skin.json",
              R"({"icons": {"lock_open": "solid.png", "lock_closed": "solid.png", "bin": "solid.png"}})"));
    ScreenRenderer skinned(skin);
    const core::Size size{2560, 1440};
    const GameLayout layout(size);
    cv::Mat scratch;
    const Canvas canvas(scratch, layout.unit());
    const cv::Scalar colour{200, 40, 160};
    for (const int selected : {2, 5}) {
        const cv::Mat frame = skinned.render(marked_game(selected), size);
        const cv::Rect panel = canvas.rect(layout.panel());
        // Both buttons show an icon in either state.
        const cv::Rect lock = canvas.rect(layout.lock_button());
        const cv::Rect deprecate = canvas.rect(layout.deprecate_button());
        EXPECT_EQ(colour_box(frame, colour, panel), (lock | deprecate)) << selected;
        // Card 2 is locked and deprecated: its two corner marks, scaled into their boxes.
        const UiRect card = layout.card_rect(2, GameLayout::first_card_y);
        const double s = GameLayout::card_size;
        const cv::Rect card_px = canvas.rect(card);
        const cv::Rect bin = canvas.rect({card.x0 + 8, card.y0 + 6, card.x0 + 34, card.y0 + 32});
        const cv::Rect padlock = canvas.rect({card.x0 + s - 34, card.y0 + 6, card.x0 + s - 8, card.y0 + 32});
        const cv::Rect marks = colour_box(frame, colour, card_px);
        EXPECT_NEAR(marks.x, bin.x, 1);
        EXPECT_NEAR(marks.br().x, padlock.br().x, 1);
        EXPECT_NEAR(marks.y, bin.y, 1);
        EXPECT_NEAR(marks.br().y, bin.br().y, 1);
    }
}

TEST_F(SkinFolder, TextScaleMultipliesTheHeightAndKeepsThePlace) {
    const core::Size size{1920, 1080};
    const GameLayout layout(size);
    cv::Mat scratch;
    const Canvas canvas(scratch, layout.unit());
    const NorvaneGame game = marked_game();
    const auto title_ink = [&](double scale) {
        const std::string json = R"({"font": )" + nlohmann::json(uming_font.generic_string()).dump() +
                                 R"(, "text_scale": )" + std::to_string(scale) + "}";
        ScreenRenderer renderer(load_skin(write("scale.json", json)));
        const cv::Mat frame = renderer.render(game, size);
        // The panel's title line, the essence's name.
        const cv::Rect band{canvas.px(layout.panel().x0 + 10), canvas.py(114 - 24), 360, canvas.length(48)};
        return ink_box(frame, band);
    };
    const cv::Rect normal = title_ink(1.0);
    ASSERT_FALSE(normal.empty());
    for (const double scale : {0.8, 1.25}) {
        SCOPED_TRACE(scale);
        const cv::Rect scaled = title_ink(scale);
        EXPECT_NEAR(static_cast<double>(scaled.height) / normal.height, scale, 0.08);
        EXPECT_NEAR(static_cast<double>(scaled.width) / normal.width, scale, 0.08);
        EXPECT_NEAR(scaled.x, normal.x, 2);
        EXPECT_NEAR(scaled.y + scaled.height / 2.0, normal.y + normal.height / 2.0, 2);
    }
}

} // namespace
} // namespace gemsight::sim
