// The open screen as a preflight answer.
#include "preflight/screen_check.hpp"

#include <fmt/format.h>

namespace gemsight::preflight {

CheckResult check_screen(core::ImageSource& logical, const layout::ResolutionProfile& profile,
                         PreflightScreen screen, const ScreenMatchers& matchers) {
    CheckResult result;
    result.id = "screen";
    bool shown = false;
    double score = 0.0;
    double threshold = 0.0;
    // Shown when recognition reads the screen's title there, by the rules a task checks it with.
    if (screen == PreflightScreen::essence) {
        const auto weighing = matchers.essence_scene->weigh(logical.screenshot(profile.ESSENCE_UI_ROI()));
        threshold = matchers.essence_scene->profile().low_threshold;
        score = weighing.reading_score();
        shown = weighing.reading() == core::UISceneLabel::ESSENCE_UI;
    } else {
        const auto weighing = matchers.delivery_scene->weigh(
            logical.screenshot(profile.LIST_OF_DELIVERY_JOBS_SCENE_CHECK_ROI()));
        threshold = matchers.delivery_scene->profile().low_threshold;
        score = weighing.reading_score();
        shown = weighing.reading() == core::DeliverySceneLabel::LIST_OF_DELIVERY_JOBS;
    }
    result.details = {{"screen", to_string(screen)}, {"score", score}, {"threshold", threshold}};
    if (shown) {
        result.reason = "ok";
        result.message =
            screen == PreflightScreen::essence
                ? LocalizedText{"游戏正显示武器基质界面。", "The game shows the weapon essence screen."}
                : LocalizedText{"游戏正显示运送委托列表。", "The game shows the delivery-job list."};
        return result;
    }
    result.status = CheckStatus::fail;
    result.reason = "wrong_screen";
    if (screen == PreflightScreen::essence) {
        result.message = {"当前界面不是武器基质界面。", "The game does not show the weapon essence screen."};
        result.fix = {
            "按“N”键打开贵重品库，再切换到“武器基质”页面；如果已经在这个页面，说明游戏的文字和模板不一致，请"
            "运行校准。",
            "Press \"N\" to open the valuables inventory, then switch to the weapon essence tab; if it "
            "is already open, the game's text does not match the templates: calibrate."};
    } else {
        result.message = {"当前界面不是运送委托列表。", "The game does not show the delivery-job list."};
        result.fix = {"切换到“地区建设 - 仓储节点 - 运送委托列表”界面。",
                      "Open Regional Development → Storage Node → Delivery Job List."};
    }
    return result;
}

} // namespace gemsight::preflight
