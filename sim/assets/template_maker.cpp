// Template crops: buttons in both states, the two scene tabs, the ticket and every stat name.
#include "sim/assets/template_maker.hpp"

#include "core/utf8_path.hpp"
#include "sim/model/norvane_game.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace gemsight::sim {
namespace {

const core::Size reference_size{1920, 1080};

cv::Mat grey_crop(const cv::Mat& frame, const cv::Rect& rect) {
    cv::Mat grey;
    cv::cvtColor(frame(rect), grey, cv::COLOR_BGR2GRAY);
    return grey;
}

cv::Rect to_rect(const UiRect& r, double margin) {
    const int x0 = static_cast<int>(r.x0 - margin);
    const int y0 = static_cast<int>(r.y0 - margin);
    return {x0, y0, static_cast<int>(r.x1 + margin) - x0, static_cast<int>(r.y1 + margin) - y0};
}

NorvaneGame single_essence_game(std::shared_ptr<const SimGameData> data, const Essence& essence,
                                std::uint64_t seed) {
    return NorvaneGame(std::move(data), {essence}, DeliveryBoard(seed));
}

// The stat name's crop: the line box of row 0, from a little left of the text to a little past its end.
cv::Rect stat_name_rect(const cv::Mat& frame, const GameLayout& layout) {
    constexpr int leading = 4;
    // A full glyph's width of what follows the name, so that a longer name sharing its start
    // (even with a thin separator such as "·" in between) no longer fits the template.
    constexpr int trailing = 32;
    constexpr int region_right = 1700; // the search area ends here
    const int centre = static_cast<int>(GameLayout::stat_name_centre_y(0));
    const int half = 14;
    const int left = static_cast<int>(layout.stat_name_left()) - leading;
    const cv::Vec3b background = frame.at<cv::Vec3b>(centre - half, left);
    int last_ink = left;
    for (int x = left; x < region_right; ++x) {
        for (int y = centre - half; y < centre + half; ++y) {
            if (frame.at<cv::Vec3b>(y, x) != background) {
                last_ink = x;
                break;
            }
        }
    }
    const int right = std::min(last_ink + 1 + trailing, region_right - 2);
    return {left, centre - half, right - left, 2 * half};
}

} // namespace

std::vector<TemplateImage> make_templates(std::shared_ptr<const SimGameData> data, ScreenRenderer& renderer) {
    const GameLayout layout(reference_size);
    std::vector<TemplateImage> templates;

    // Button states: one essence, rendered with each mark off and on.
    const std::string first_stat = data->stats().front().id;
    Essence plain;
    plain.stats[0] = first_stat;
    plain.levels[0] = 1;
    for (const bool on : {true, false}) {
        Essence essence = plain;
        essence.deprecated = on;
        essence.locked = on;
        const cv::Mat frame = renderer.render(single_essence_game(data, essence, 1), reference_size);
        templates.push_back(
            {std::filesystem::path("screenshot") / core::utf8_path(on ? "已弃用.png" : "未弃用.png"),
             grey_crop(frame, to_rect(layout.deprecate_button(), 1))});
        templates.push_back(
            {std::filesystem::path("screenshot") / core::utf8_path(on ? "已锁定.png" : "未锁定.png"),
             grey_crop(frame, to_rect(layout.lock_button(), 1))});
    }

    const cv::Mat essence_frame = renderer.render(single_essence_game(data, plain, 1), reference_size);
    templates.push_back({std::filesystem::path("screenshot") / core::utf8_path("武器基质.png"),
                         grey_crop(essence_frame, to_rect(GameLayout::essence_tab(), -3))});

    // The delivery list with the ticket on show at once.
    NorvaneGame delivery(data, {plain}, DeliveryBoard(1, 0));
    delivery.set_screen(Screen::delivery);
    const cv::Mat delivery_frame = renderer.render(delivery, reference_size);
    templates.push_back({std::filesystem::path("screenshot") / core::utf8_path("运送委托列表_已激活.png"),
                         grey_crop(delivery_frame, to_rect(GameLayout::delivery_active_tab(), 12))});
    bool ticket_found = false;
    const auto& jobs = delivery.delivery().jobs();
    for (std::size_t job = 0; job < jobs.size() && !ticket_found; ++job) {
        for (std::size_t slot = 0; slot < jobs[job].rewards.size(); ++slot) {
            if (jobs[job].rewards[slot] == Reward::dispatch_ticket) {
                templates.push_back(
                    {std::filesystem::path("screenshot") / core::utf8_path("抢单报酬_武陵调度券.png"),
                     grey_crop(
                         delivery_frame,
                         to_rect(layout.reward_slot(static_cast<int>(job), static_cast<int>(slot)), 3))});
                ticket_found = true;
                break;
            }
        }
    }
    if (!ticket_found) {
        throw std::logic_error("the delivery list shows no ticket to cut a template from");
    }

    for (const auto& stat : data->stats()) {
        Essence essence;
        essence.stats[0] = stat.id;
        essence.levels[0] = 1;
        const cv::Mat frame = renderer.render(single_essence_game(data, essence, 1), reference_size);
        templates.push_back({std::filesystem::path("generated") / core::utf8_path(stat.id + ".png"),
                             grey_crop(frame, stat_name_rect(frame, layout))});
    }
    return templates;
}

std::vector<std::filesystem::path> write_templates(const std::vector<TemplateImage>& templates,
                                                   const std::filesystem::path& templates_dir) {
    std::vector<std::filesystem::path> written;
    for (const auto& entry : templates) {
        const auto path = templates_dir / entry.relative_path;
        std::filesystem::create_directories(path.parent_path());
        std::vector<std::uint8_t> bytes;
        if (!cv::imencode(".png", entry.image, bytes, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            throw std::runtime_error("cannot encode " + path.string());
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + path.string());
        }
        written.push_back(path);
    }
    return written;
}

} // namespace gemsight::sim
