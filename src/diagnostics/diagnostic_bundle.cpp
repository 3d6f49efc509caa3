// Rendering the gathered sources into the bundle's files and its README.
#include "diagnostics/diagnostic_bundle.hpp"

#include "diagnostics/layout_overlay.hpp"
#include "diagnostics/secret_masking.hpp"
#include "diagnostics/selected_essence_report.hpp"

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>

#include <exception>
#include <functional>
#include <utility>

namespace gemsight::diagnostics {
namespace {

using nlohmann::ordered_json;

std::string json_text(const ordered_json& value) {
    return value.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string png_bytes(const cv::Mat& image) {
    std::vector<std::uint8_t> encoded;
    if (!cv::imencode(".png", image, encoded)) {
        throw std::runtime_error("the image could not be encoded as PNG");
    }
    return {encoded.begin(), encoded.end()};
}

// The files and the README's lines as the bundle is put together.
class BundleBuilder {
public:
    void add(std::string name, std::string data, std::string description) {
        contents_.push_back(fmt::format("  {:<32} {}", name, description));
        files_.push_back({std::move(name), std::move(data)});
    }
    void note_missing(const std::string& what, const std::string& why) {
        missing_.push_back(fmt::format("  {}: {}", what, why));
    }
    // Adds the file `make` renders; when it throws, the README says why instead.
    void add_rendered(const std::string& name, const std::string& description,
                      const std::function<std::string()>& make) {
        try {
            add(name, make(), description);
        } catch (const std::exception& error) {
            note_missing(name, error.what());
        }
    }
    void note_masked(std::string file, const std::vector<std::string>& paths) {
        for (const auto& path : paths) {
            masked_.push_back(fmt::format("  {} {}", file, path));
        }
    }

    std::vector<BundleFile> finish(const std::string& created_at) && {
        std::string readme = fmt::format("Gemsight diagnostic bundle, made {}.\n\n", created_at);
        readme += "It holds what a bug report needs. Its pictures show only the game window's client area "
                  "(the player's UID and currency balances blacked out), nothing else of the desktop.\n\n";
        readme += "Contents:\n";
        for (const auto& line : contents_) {
            readme += line + "\n";
        }
        readme += "\nNot included:\n";
        if (missing_.empty()) {
            readme += "  nothing\n";
        }
        for (const auto& line : missing_) {
            readme += line + "\n";
        }
        readme +=
            "\nSecrets: values whose names mark a secret (token, key, password, credential) and the user "
            "and password part of URLs are replaced by \"***\".";
        if (masked_.empty()) {
            readme += " None of the settings held such a value.\n";
        } else {
            readme += " Masked:\n";
            for (const auto& line : masked_) {
                readme += line + "\n";
            }
        }
        std::vector<BundleFile> out;
        out.reserve(files_.size() + 1);
        out.push_back({"README.txt", std::move(readme)});
        for (auto& file : files_) {
            out.push_back(std::move(file));
        }
        return out;
    }

private:
    std::vector<BundleFile> files_;
    std::vector<std::string> contents_;
    std::vector<std::string> missing_;
    std::vector<std::string> masked_;
};

void add_settings(BundleBuilder& bundle, const std::string& name, const std::string& description,
                  const Gathered<ordered_json>& settings) {
    if (!settings.value) {
        bundle.note_missing(name, settings.missing);
        return;
    }
    ordered_json copy = *settings.value;
    bundle.note_masked(name, mask_secrets(copy));
    bundle.add(name, json_text(copy), description);
}

void add_game_window(BundleBuilder& bundle, const DiagnosticSources& sources) {
    if (!sources.capture.value) {
        for (const char* name :
             {"game/capture.png", "game/layout_overlay.png", "game/selected_essence.json"}) {
            bundle.note_missing(name, sources.capture.missing);
        }
        return;
    }
    const cv::Mat& capture = *sources.capture.value;
    bundle.add_rendered(
        "game/capture.png",
        fmt::format("the game window's client area as captured ({}x{})", capture.cols, capture.rows),
        [&] { return png_bytes(capture); });
    bundle.add_rendered(
        "game/layout_overlay.png",
        "the capture scaled to the layout's logical size, every region and point drawn over it",
        [&] { return png_bytes(draw_layout_overlay(capture).image); });
    if (!sources.recognition) {
        bundle.note_missing("game/selected_essence.json", "the recognizers could not be loaded");
        return;
    }
    bundle.add_rendered(
        "game/selected_essence.json",
        "the selected essence as recognition reads it, with every template's score per region",
        [&] { return json_text(describe_selected_essence(capture, *sources.recognition)); });
}

} // namespace

DiagnosticBundle::DiagnosticBundle(DiagnosticSources sources) : sources_(std::move(sources)) {}

std::vector<BundleFile> DiagnosticBundle::files() const {
    BundleBuilder bundle;
    bundle.add(
        "about.json",
        json_text({{"program", "Gemsight"}, {"created_at", sources_.created_at}, {"build", sources_.build}}),
        "the version and how this build was made");
    bundle.add("system.json", json_text(sources_.system),
               "the operating system, window manager, screens, display scaling and the game window's state");
    add_settings(bundle, "settings/config.json", "the user settings (config.json) in force",
                 sources_.settings);
    add_settings(bundle, "settings/process.json", "the process settings (GEMSIGHT_* variables and .env)",
                 sources_.process_settings);
    if (sources_.preflight.value) {
        bundle.add("preflight.json", json_text(sources_.preflight.value->to_json()),
                   "the preflight checks: " + sources_.preflight_origin);
    } else {
        bundle.note_missing("preflight.json", sources_.preflight.missing);
    }
    if (const auto& log = sources_.log.value) {
        bundle.add("logs/" + log->name, log->tail.text,
                   log->tail.cut
                       ? fmt::format("the end of the log (the file has {} bytes)", log->tail.file_bytes)
                       : std::string("the log"));
    } else {
        bundle.note_missing("logs/", sources_.log.missing);
    }
    if (const auto& report = sources_.latest_report.value) {
        bundle.add("reports/" + report->name + ".json", json_text(report->report), "the latest scan report");
    } else {
        bundle.note_missing("reports/", sources_.latest_report.missing);
    }
    add_game_window(bundle, sources_);
    if (const auto& profile = sources_.template_profile.value) {
        for (const auto& file : *profile) {
            bundle.add("template_profile/" + file.name, file.data, "the active template profile");
        }
    } else {
        bundle.note_missing("template_profile/", sources_.template_profile.missing);
    }
    return std::move(bundle).finish(sources_.created_at);
}

} // namespace gemsight::diagnostics
