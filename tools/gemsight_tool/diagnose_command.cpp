// gemsight-tool diagnose: the diagnostic bundle the dashboard's button writes, made from the running
// game window and the root directory's settings, logs and reports, written to a file of your choice or
// into the root's diagnostics/ folder.
#include "gemsight_tool/command.hpp"

#include "gemsight_tool/live_game_window.hpp"
#include "gemsight_tool/settings_file.hpp"
#include "gemsight_tool/tool_preflight_service.hpp"

#include "config/paths.hpp"
#include "config/version.hpp"
#include "core/utf8_path.hpp"
#include "diagnostics/bundle_archive.hpp"
#include "settings/atomic_file.hpp"
#include "wiring/diagnostics_providers.hpp"
#include "wiring/recognition_providers.hpp"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace gemsight::tool {
namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_BAD_INPUT = 2;

struct DiagnoseArguments {
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> config;
};

DiagnoseArguments parse_arguments(const std::vector<std::string>& args) {
    DiagnoseArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) {
                throw std::invalid_argument(args[i] + " needs a value");
            }
            return args[++i];
        };
        if ((args[i] == "-o" || args[i] == "--output") && !parsed.output) {
            parsed.output = core::utf8_path(value());
        } else if (args[i] == "--config" && !parsed.config) {
            parsed.config = core::utf8_path(value());
        } else {
            throw std::invalid_argument("unexpected argument '" + args[i] + "'");
        }
    }
    return parsed;
}

int run_diagnose_command(const std::vector<std::string>& args) {
    DiagnoseArguments arguments;
    settings::UserSetting setting;
    try {
        arguments = parse_arguments(args);
        setting = settings_in_use(arguments.config);
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool diagnose: " << e.what() << "\n";
        return EXIT_BAD_INPUT;
    }
    const auto game_window = LiveGameWindow().manager();
    auto preflight_service =
        std::make_shared<preflight::PreflightService>(tool_preflight_sources(game_window, setting));

    diagnostics::BundleInputs inputs;
    inputs.version = config::get_version();
    inputs.game_window = game_window;
    inputs.probe = std::make_shared<preflight::DesktopGameWindowProbe>(game_window);
    inputs.user_setting = [setting] { return setting; };
    inputs.run_preflight = [preflight_service] {
        return preflight_service->run(preflight::PreflightScreen::essence);
    };
    inputs.logs_dir = config::get_logs_dir();
    inputs.report_store = std::make_shared<const reports::ReportStore>(config::get_reports_dir());
    inputs.scanner_context = [] { return wiring::get_scanner_context_dep(); };
    inputs.active_template_profile = &wiring::active_template_profile_for_bundle;
    try {
        std::filesystem::path written;
        std::vector<std::string> files;
        if (arguments.output) {
            const auto bundle =
                diagnostics::DiagnosticBundle(diagnostics::gather_bundle_sources(inputs)).files();
            settings::atomic_write_file(*arguments.output, diagnostics::pack_bundle(bundle));
            written = *arguments.output;
            for (const auto& file : bundle) {
                files.push_back(file.name);
            }
        } else {
            diagnostics::DiagnosticsFolder folder(config::get_root_dir() / "diagnostics");
            const diagnostics::SavedBundle saved = diagnostics::save_bundle(inputs, folder);
            written = saved.path;
            files = saved.files;
        }
        std::cout << "diagnostic bundle written to " << core::utf8_text(written) << "\n";
        for (const auto& name : files) {
            std::cout << "  " << name << "\n";
        }
        return EXIT_WRITTEN;
    } catch (const std::exception& e) {
        std::cerr << "gemsight-tool diagnose: " << e.what() << "\n";
        return EXIT_NOT_WRITTEN;
    }
}

const Registration registration(
    "diagnose",
    {"diagnose [-o FILE.zip] [--config CONFIG.json]",
     "Write a diagnostic bundle for a bug report: build and system facts, the settings (secrets masked), a "
     "preflight, the log's end, the latest scan report, a capture of the game window \"Norvane\" with the "
     "layout drawn over it and the selected essence's recognition with every score. Without -o it goes to "
     "diagnostics/ in the root directory (exit 1 when it cannot be written, 2 on bad input).",
     run_diagnose_command});

} // namespace
} // namespace gemsight::tool
