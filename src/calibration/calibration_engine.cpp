// The calibration task's run: window, scene title, buttons, stat names, verification, profile.
#include "calibration/calibration_engine.hpp"

#include "calibration/button_calibration.hpp"
#include "calibration/stat_crop_groups.hpp"
#include "calibration/stat_name_calibration.hpp"
#include "calibration/template_cuts.hpp"
#include "core/utf8_path.hpp"
#include "imaging/image_utils.hpp"
#include "logging/logger.hpp"
#include "recognition/tasks/factories.hpp"
#include "recognition/tasks/profiles.hpp"
#include "scanner/draggable_scanner_engine.hpp"
#include "scanner/reading_checks.hpp"
#include "scanner/window_forward.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <stdexcept>
#include <utility>

namespace gemsight::calibration {
namespace {

namespace tasks = recognition::tasks;

// A fresh folder of its own below the system's temporary folder.
std::filesystem::path make_scratch_dir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto dir = std::filesystem::temp_directory_path() /
                     fmt::format("gemsight-calibration-{:08x}-{}", random(), counter.fetch_add(1));
    std::filesystem::create_directories(dir);
    return dir;
}

// Removes the run's template tree whatever way the run ends.
class ScratchTree {
public:
    explicit ScratchTree(std::filesystem::path& dir) : dir_(dir) { dir_ = make_scratch_dir(); }
    ~ScratchTree() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

private:
    std::filesystem::path& dir_;
};

const CalibratedTemplate* find_template(const CalibrationResult& result, const char* name) {
    for (const CalibratedTemplate& calibrated : result.templates) {
        if (calibrated.name == name) {
            return &calibrated;
        }
    }
    return nullptr;
}

// The stat names' templates, groups and unseen stats into the result, in place of any it held.
void take_stat_names(CalibrationResult& result, StatNameCalibration stats) {
    std::erase_if(result.templates,
                  [](const CalibratedTemplate& calibrated) { return calibrated.source == "stat_names"; });
    for (CalibratedTemplate& calibrated : stats.templates) {
        result.templates.push_back(std::move(calibrated));
    }
    result.groups = std::move(stats.groups);
    result.not_seen_yet = std::move(stats.not_seen_yet);
}

} // namespace

CalibrationEngine::CalibrationEngine(scanner::ScannerContext ctx,
                                     std::shared_ptr<core::ImageSource> image_source,
                                     std::shared_ptr<core::WindowActions> window_actions,
                                     std::shared_ptr<settings::UserSettingManager> user_setting_manager,
                                     std::shared_ptr<const layout::ResolutionProfile> profile,
                                     std::shared_ptr<const recognition::ocr::StatNameLabeller> labeller,
                                     CalibrationOptions options, ProfileSaver saver)
    : ctx_(std::move(ctx)), image_source_(std::move(image_source)),
      window_actions_(std::move(window_actions)), user_setting_manager_(std::move(user_setting_manager)),
      profile_(std::move(profile)), labeller_(std::move(labeller)), options_(options),
      saver_(std::move(saver)) {
    if (!image_source_ || !window_actions_ || !user_setting_manager_ || !profile_ || !ctx_.static_game_data ||
        !ctx_.attr_recognizer) {
        throw std::invalid_argument("CalibrationEngine needs an image source, window actions, a settings "
                                    "manager, a profile and a context with static data");
    }
}

CalibrationResult CalibrationEngine::result() const {
    const std::lock_guard lock(result_mutex_);
    return result_;
}

void CalibrationEngine::publish(const CalibrationResult& result) {
    const std::lock_guard lock(result_mutex_);
    result_ = result;
}

void CalibrationEngine::fail(CalibrationResult& result, const std::string& problem,
                             core::TaskEndReason reason) {
    logging::logger().error("校准未完成：{}", problem);
    result.problems.push_back(problem);
    note_end_reason(reason);
}

void CalibrationEngine::execute(core::StopEvent& stop_event) {
    const auto& log = logging::logger();
    note_end_reason(core::TaskEndReason::completed);
    const ScratchTree scratch(scratch_dir_);
    const auto started = window_actions_->now();
    CalibrationResult result;
    result.buttons_asked = options_.click_buttons;
    {
        const std::lock_guard lock(result_mutex_);
        looks_.clear();
        look_labels_.clear();
    }
    publish(result);
    log.info("开始校准基质界面。");
    const bool done = prepare_window(result) && cut_scene(result) && cut_buttons(stop_event, result) &&
                      walk_stat_names(stop_event, result);
    if (done) {
        save(result);
        result.completed = true;
    }
    if (stop_event.is_set() && !result.completed) {
        log.info("校准被中断，没有保存任何模板。");
    }
    result.seconds = std::chrono::duration<double>(window_actions_->now() - started).count();
    log.info("校准{}，用时 {:.1f} 秒。", result.completed ? "完成" : "结束", result.seconds);
    publish(result);
}

bool CalibrationEngine::prepare_window(CalibrationResult& result) {
    if (!window_actions_->target_exists()) {
        fail(result, "未找到Norvane窗口", core::TaskEndReason::window_lost);
        return false;
    }
    scanner::bring_window_forward(*window_actions_, SETTLE_WAIT_SECONDS);
    const core::Size size = image_source_->get_client_size();
    const core::Size expected = profile_->RESOLUTION();
    if (size != expected) {
        fail(result,
             fmt::format("Norvane窗口的大小为 {}x{}，与预期的 {}x{} 不一致；请不要在校准时调整窗口大小",
                         size.width, size.height, expected.width, expected.height),
             core::TaskEndReason::window_lost);
        return false;
    }
    return true;
}

bool CalibrationEngine::cut_scene(CalibrationResult& result) {
    const cv::Mat title = inset_cut(grey_of(image_source_->screenshot(profile_->ESSENCE_UI_ROI())),
                                    SCENE_INSET_X, SCENE_INSET_Y);
    if (is_flat_cut(title)) {
        fail(result,
             "界面标题的位置是一片空白，无法截取：请按 \"N\" 键打开贵重品库并切换到武器基质页面后再校准",
             core::TaskEndReason::window_lost);
        return false;
    }
    result.templates.push_back({.name = ESSENCE_SCENE_TEMPLATE, .source = "scene", .image = title});
    result.scene_cut = true;
    publish(result);
    logging::logger().info("已截取界面标题模板。");
    return true;
}

bool CalibrationEngine::cut_buttons(core::StopEvent& stop_event, CalibrationResult& result) {
    if (!options_.click_buttons) {
        logging::logger().info("未允许点击按钮：锁定和弃用按钮沿用现有模板。");
        return true;
    }
    if (!window_actions_->target_is_active()) {
        fail(result, "Norvane窗口不在前台，没有点击按钮", core::TaskEndReason::window_lost);
        return false;
    }
    ButtonCalibrator calibrator(ctx_, *image_source_, *window_actions_, *profile_, stop_event);
    const ButtonCalibration buttons = calibrator.run();
    result.button_clicks = buttons.clicks;
    result.button_essence_as_it_began = buttons.essence_as_it_began;
    for (const ButtonStateCut& cut : buttons.cuts) {
        const bool lock = cut.button == "lock";
        result.buttons.push_back({.button = cut.button, .began_on = cut.began_on});
        result.templates.push_back(
            {.name = lock ? LOCKED_TEMPLATE : DEPRECATED_TEMPLATE, .source = "button", .image = cut.on});
        result.templates.push_back({.name = lock ? NOT_LOCKED_TEMPLATE : NOT_DEPRECATED_TEMPLATE,
                                    .source = "button",
                                    .image = cut.off});
    }
    if (buttons.essence_as_it_began) {
        logging::logger().info(*buttons.essence_as_it_began ? "选中的基质已恢复为校准前的状态。"
                                                            : "选中的基质没有恢复为校准前的状态，请检查。");
    }
    if (buttons.stopped) {
        result.problems.push_back(buttons.failure);
        return false;
    }
    if (!buttons.failure.empty()) {
        // A click whose answer never showed may still land: nothing more is clicked in this run.
        fail(result, buttons.failure,
             buttons.essence_as_it_began.value_or(true) ? core::TaskEndReason::completed
                                                        : core::TaskEndReason::click_unverified);
        return buttons.essence_as_it_began.value_or(true);
    }
    return true;
}

scanner::ScannerContext CalibrationEngine::walk_context(const CalibrationResult& result) const {
    for (const CalibratedTemplate& calibrated : result.templates) {
        // Laid out as the shipped templates are, so the recognizers' own profiles find them.
        const char* folder = calibrated.source == "stat_names" ? tasks::GENERATED_TEMPLATE_DIR
                                                               : tasks::SCREENSHOT_TEMPLATE_DIR;
        imaging::save_image(calibrated.image, scratch_dir_ / folder / core::utf8_path(calibrated.name));
    }
    scanner::ScannerContext walk = ctx_;
    // The walk collects the unread rows itself and names them by groups; a hint per essence would
    // only read each crop once more and fill the log.
    walk.stat_name_hinter = nullptr;
    if (find_template(result, ESSENCE_SCENE_TEMPLATE) != nullptr) {
        walk.ui_scene_recognizer =
            tasks::prepare_recognizer("UISceneRecognizer", tasks::build_ui_scene_profile(scratch_dir_));
    }
    if (find_template(result, LOCKED_TEMPLATE) != nullptr) {
        walk.lock_status_recognizer =
            tasks::prepare_recognizer("LockStatusRecognizer", tasks::build_lock_status_profile(scratch_dir_));
    }
    if (find_template(result, DEPRECATED_TEMPLATE) != nullptr) {
        walk.abandon_status_recognizer = tasks::prepare_recognizer(
            "AbandonStatusRecognizer", tasks::build_abandon_status_profile(scratch_dir_));
    }
    return walk;
}

bool CalibrationEngine::walk_stat_names(core::StopEvent& stop_event, CalibrationResult& result) {
    const auto& log = logging::logger();
    log.info("正在预览整个背包，收集属性名...");
    StatCropGrouper grouper;
    int essences = 0;
    const std::array<core::Region, 3> rows{profile_->STATS_0_ROI(), profile_->STATS_1_ROI(),
                                           profile_->STATS_2_ROI()};
    scanner::DraggableScannerEngine walk(walk_context(result), image_source_, window_actions_,
                                         user_setting_manager_, profile_);
    walk.set_scan_options(
        {.dry_run = true, .page_flip = true, .settled_panel_observer = [&](core::ImageSource& settled) {
             ++essences;
             result.essences_walked = essences;
             publish(result);
             for (const core::Region& row : rows) {
                 const cv::Mat crop = settled.screenshot(row);
                 if (!scanner::is_plain_region(crop, scanner::EMPTY_ROW_MAX_STDDEV)) {
                     grouper.add(grey_of(crop));
                 }
             }
         }});
    walk.execute(stop_event);
    result.essences_walked = essences;
    result.stat_crops = static_cast<int>(grouper.crop_count());
    if (stop_event.is_set()) {
        result.problems.push_back("校准被中断");
        return false;
    }
    if (walk.end_reason() != core::TaskEndReason::completed) {
        fail(result, "预览没有走完整个背包，没有保存任何模板", walk.end_reason());
        return false;
    }
    log.info("预览了 {} 个基质，收集到 {} 个属性名，分为 {} 组；正在识别文字...", essences,
             grouper.crop_count(), grouper.groups().size());
    log.info("预览停在了列表末尾：扫描前请把列表拖回顶部。");
    std::vector<GroupLabel> labels = label_crop_groups(grouper.groups(), labeller_.get());
    StatNameCalibration stats =
        calibrate_stat_names(grouper.groups(), labels, labeller_ != nullptr, *ctx_.static_game_data,
                             *ctx_.attr_recognizer, scratch_dir_ / "check");
    {
        const std::lock_guard lock(result_mutex_);
        looks_ = grouper.groups();
        look_labels_ = std::move(labels);
    }
    take_stat_names(result, std::move(stats));
    for (const StatGroupResult& group : result.groups) {
        if (group.stat_name) {
            log.info("属性“{}”：{} 个截图，置信度 {:.2f}，{}", *group.stat_name, group.crops,
                     group.confidence, group.verified ? "验证通过" : group.message);
        }
    }
    if (!result.not_seen_yet.empty()) {
        log.info("尚未见到的属性（沿用现有模板）：{}", fmt::join(result.not_seen_yet, "、"));
    }
    return true;
}

std::optional<cv::Mat> CalibrationEngine::look_crop(int look_id) const {
    const std::lock_guard lock(result_mutex_);
    if (look_id < 0 || static_cast<std::size_t>(look_id) >= looks_.size()) {
        return std::nullopt;
    }
    return looks_[static_cast<std::size_t>(look_id)].crops.front().clone();
}

CalibrationEngine::Relabelled CalibrationEngine::relabel(const std::vector<Correction>& corrections,
                                                         bool save_unverified) {
    const std::lock_guard relabelling(relabel_mutex_);
    Relabelled out;
    std::vector<CropGroup> looks;
    std::vector<GroupLabel> labels;
    {
        const std::lock_guard lock(result_mutex_);
        out.result = result_;
        looks = looks_;
        labels = look_labels_;
    }
    if (!out.result.completed || looks.empty()) {
        throw CorrectionRefused(false,
                                "there is no completed calibration whose stat names could be corrected");
    }
    std::map<std::string, std::string> name_of_id;
    for (const auto& stat : ctx_.static_game_data->list_stats()) {
        name_of_id.emplace(stat.stat_id, stat.name);
    }
    for (const Correction& correction : corrections) {
        if (correction.crop_id < 0 || static_cast<std::size_t>(correction.crop_id) >= looks.size()) {
            throw CorrectionRefused(true, fmt::format("no stat-name crop has id {}", correction.crop_id));
        }
        std::optional<std::string> name;
        if (correction.stat_id) {
            const auto known = name_of_id.find(*correction.stat_id);
            if (known == name_of_id.end()) {
                throw CorrectionRefused(true, fmt::format("unknown stat id '{}'", *correction.stat_id));
            }
            name = known->second;
        }
        GroupLabel& labelled = labels.at(static_cast<std::size_t>(correction.crop_id));
        labelled.label.stat_name = name;
        labelled.label.confidence = name ? 1.0 : 0.0;
        labelled.label.votes = name ? labelled.label.crops : 0;
        labelled.corrected = true;
    }

    std::filesystem::path scratch_dir;
    const ScratchTree scratch(scratch_dir);
    StatNameCalibration stats =
        calibrate_stat_names(looks, labels, labeller_ != nullptr, *ctx_.static_game_data,
                             *ctx_.attr_recognizer, scratch_dir / "check");
    CalibrationResult& result = out.result;
    take_stat_names(result, std::move(stats));
    const auto failing =
        std::count_if(result.groups.begin(), result.groups.end(), [](const StatGroupResult& group) {
            return group.stat_id.has_value() && !group.verified;
        });
    const auto& log = logging::logger();
    log.info("已按修改后的属性名重新验证：{} 组，其中 {} 组未通过。", result.groups.size(), failing);
    if (failing > 0 && !save_unverified) {
        out.not_saved_because = fmt::format("{} stat group(s) failed verification", failing);
    } else if (!saver_) {
        out.not_saved_because = "this calibration does not save profiles";
    } else {
        try {
            result.profile = saver_(result.templates);
            out.saved = true;
            log.info("校准结果已保存为模板方案“{}”。", *result.profile);
        } catch (const std::exception& e) {
            out.not_saved_because = fmt::format("the profile could not be saved: {}", e.what());
            log.error("无法保存模板方案：{}", e.what());
        }
    }
    const std::lock_guard lock(result_mutex_);
    result_ = result;
    look_labels_ = std::move(labels);
    return out;
}

void CalibrationEngine::save(CalibrationResult& result) {
    if (!saver_) {
        return;
    }
    try {
        result.profile = saver_(result.templates);
        logging::logger().info("校准结果已保存为模板方案“{}”。", *result.profile);
    } catch (const std::exception& e) {
        fail(result, fmt::format("无法保存模板方案：{}", e.what()), core::TaskEndReason::error);
    }
}

} // namespace gemsight::calibration
