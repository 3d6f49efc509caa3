// The report's JSON form (written and read back for undo) and its CSV form for spreadsheets.
#include "reports/scan_report.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cctype>
#include <stdexcept>
#include <string_view>

namespace gemsight::reports {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

ordered_json known_or_null(bool known, bool value) {
    return known ? ordered_json(value) : ordered_json(nullptr);
}

bool any_clicked(const core::EssenceEvent& record) {
    for (const core::EssenceClick& click : record.clicks) {
        if (click.clicked) {
            return true;
        }
    }
    return false;
}

// Whether every click made was confirmed by a later capture; null when none was checked.
ordered_json after_verified(const core::EssenceEvent& record) {
    bool checked = false;
    for (const core::EssenceClick& click : record.clicks) {
        if (!click.clicked) {
            continue;
        }
        if (!click.verified) {
            return nullptr;
        }
        if (!*click.verified) {
            return false;
        }
        checked = true;
    }
    return checked ? ordered_json(true) : ordered_json(nullptr);
}

std::optional<bool> optional_bool(const json& value) {
    return value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
}

core::EssenceEvent record_from_json(const json& value) {
    core::EssenceEvent record;
    record.page = value.at("page").get<int>();
    record.row = value.at("row").get<int>();
    record.column = value.at("column").get<int>();
    const json& stats = value.at("stats");
    const json& levels = value.at("levels");
    if (stats.size() != record.stats.size() || levels.size() != record.levels.size()) {
        throw std::invalid_argument("a record needs three stats and three levels");
    }
    for (std::size_t i = 0; i < record.stats.size(); ++i) {
        if (!stats[i].is_null()) {
            record.stats[i] = stats[i].get<std::string>();
        }
        if (!levels[i].is_null()) {
            record.levels[i] = levels[i].get<int>();
        }
    }
    record.rarity = value.at("rarity").get<std::string>();
    const auto locked = optional_bool(value.at("locked_before"));
    const auto deprecated = optional_bool(value.at("deprecated_before"));
    record.lock_known = locked.has_value();
    record.locked = locked.value_or(false);
    record.deprecate_known = deprecated.has_value();
    record.deprecated = deprecated.value_or(false);
    record.quality = value.at("verdict").get<std::string>();
    record.reason = value.value("reason", "");
    record.skip_reason = value.value("skip_reason", "");
    record.matched_weapons = value.value("matched_weapons", std::vector<std::string>{});
    record.high_level = value.value("high_level", false);
    record.weapons_all_blocked = value.value("weapons_all_blocked", false);
    record.dry_run = value.value("dry_run", false);
    for (const json& click : value.at("clicks")) {
        record.clicks.push_back({.button = click.at("button").get<std::string>(),
                                 .clicked = click.at("clicked").get<bool>(),
                                 .verified = optional_bool(click.value("verified", json(nullptr))),
                                 .verification = click.value("verification", json(nullptr)).is_string()
                                                     ? click.at("verification").get<std::string>()
                                                     : std::string(),
                                 .attempts = click.value("attempts", 0)});
        record.actions.push_back(record.clicks.back().button);
    }
    for (const json& hint : value.value("stat_hints", json::array())) {
        const json& looks_like = hint.at("looks_like");
        record.stat_hints.push_back(
            {.row = hint.at("stat_row").get<int>() - 1,
             .stat_name = looks_like.is_null() ? std::nullopt : std::optional(looks_like.get<std::string>()),
             .text_read = hint.at("text_read").get<std::string>()});
    }
    record.locked_after = optional_bool(value.at("locked_after")).value_or(record.locked);
    record.deprecated_after = optional_bool(value.at("deprecated_after")).value_or(record.deprecated);
    return record;
}

// A plain number ("-3", "+2.5") is read as a number by spreadsheets, never as a formula.
bool is_plain_number(std::string_view text) {
    std::size_t i = (text.starts_with('-') || text.starts_with('+')) ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

std::string csv_field(const std::string& raw) {
    // A cell that starts like a formula (=, +, -, @, or a tab or carriage return before one) would be
    // run by the spreadsheet that opens the file; a leading apostrophe makes it text, as spreadsheets
    // themselves write it. Plain numbers stay numbers.
    std::string text = raw;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos &&
        !is_plain_number(text)) {
        text.insert(0, 1, '\'');
    }
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string yes_no(bool known, bool value) {
    return !known ? "?" : value ? "是" : "否";
}

std::string click_text(const core::EssenceClick& click) {
    std::string text = click.button == "lock" ? "锁定按钮" : "弃用按钮";
    if (!click.clicked) {
        return text + "（预览，未点击）";
    }
    if (click.verified) {
        text += *click.verified ? "（已验证）" : "（未生效）";
    }
    if (click.attempts > 1) {
        text += fmt::format("（点击 {} 次）", click.attempts);
    }
    return text;
}

} // namespace

ReportSummary summarize(const ScanReport& report) {
    ReportSummary summary;
    for (const core::EssenceEvent& record : report.records) {
        ++summary.visited;
        if (record.quality == "treasure") {
            ++summary.treasure;
        } else if (record.quality == "trash") {
            ++summary.trash;
        } else if (record.quality == "restore") {
            ++summary.restored;
        } else {
            ++summary.skipped;
        }
        for (const core::EssenceClick& click : record.clicks) {
            summary.clicks += click.clicked ? 1 : 0;
        }
        summary.changed += any_clicked(record) ? 1 : 0;
    }
    return summary;
}

ordered_json to_json(const ReportSummary& summary) {
    return {{"visited", summary.visited}, {"treasure", summary.treasure}, {"trash", summary.trash},
            {"skipped", summary.skipped}, {"restored", summary.restored}, {"clicks", summary.clicks},
            {"changed", summary.changed}};
}

ordered_json to_json(const core::EssenceEvent& record) {
    ordered_json stats = ordered_json::array();
    ordered_json levels = ordered_json::array();
    for (std::size_t i = 0; i < record.stats.size(); ++i) {
        stats.push_back(record.stats[i] ? ordered_json(*record.stats[i]) : ordered_json(nullptr));
        levels.push_back(record.levels[i] ? ordered_json(*record.levels[i]) : ordered_json(nullptr));
    }
    ordered_json clicks = ordered_json::array();
    for (const core::EssenceClick& click : record.clicks) {
        clicks.push_back(
            {{"button", click.button},
             {"clicked", click.clicked},
             {"verified", click.verified ? ordered_json(*click.verified) : ordered_json(nullptr)},
             {"verification",
              click.verification.empty() ? ordered_json(nullptr) : ordered_json(click.verification)},
             {"attempts", click.attempts}});
    }
    ordered_json json{{"page", record.page},
                      {"row", record.row},
                      {"column", record.column},
                      {"stats", std::move(stats)},
                      {"levels", std::move(levels)},
                      {"rarity", record.rarity},
                      {"locked_before", known_or_null(record.lock_known, record.locked)},
                      {"deprecated_before", known_or_null(record.deprecate_known, record.deprecated)},
                      {"verdict", record.quality},
                      {"reason", record.reason},
                      {"skip_reason", record.skip_reason},
                      {"matched_weapons", record.matched_weapons},
                      {"high_level", record.high_level},
                      {"weapons_all_blocked", record.weapons_all_blocked},
                      {"dry_run", record.dry_run},
                      {"clicks", std::move(clicks)},
                      {"locked_after", known_or_null(record.lock_known, record.locked_after)},
                      {"deprecated_after", known_or_null(record.deprecate_known, record.deprecated_after)},
                      {"after_verified", after_verified(record)}};
    // Only records with hints carry the key: reports of runs without any read as before.
    if (!record.stat_hints.empty()) {
        ordered_json hints = ordered_json::array();
        for (const core::StatNameHint& hint : record.stat_hints) {
            hints.push_back(
                {{"stat_row", hint.row + 1},
                 {"looks_like", hint.stat_name ? ordered_json(*hint.stat_name) : ordered_json(nullptr)},
                 {"text_read", hint.text_read},
                 {"hint", core::hint_text_en(hint)}});
        }
        json["stat_hints"] = std::move(hints);
    }
    return json;
}

ordered_json to_json(const ScanReport& report) {
    ordered_json counts = ordered_json::object();
    for (const auto& [weapon_id, count] : report.counts) {
        counts[weapon_id] = count;
    }
    ordered_json records = ordered_json::array();
    for (const core::EssenceEvent& record : report.records) {
        records.push_back(to_json(record));
    }
    return {{"name", report.name},
            {"task_type", report.task_type},
            {"dry_run", report.dry_run},
            {"source_report",
             report.source_report.empty() ? ordered_json(nullptr) : ordered_json(report.source_report)},
            {"started_at", report.started_at},
            {"finished_at", report.finished_at},
            {"end_reason", report.end_reason},
            {"total", report.total},
            {"counts", std::move(counts)},
            {"summary", to_json(summarize(report))},
            {"records", std::move(records)},
            {"game_pace", report.pace ? to_json(*report.pace) : ordered_json(nullptr)}};
}

ordered_json to_json(const core::GamePaceFigures& pace) {
    return {{"answers", pace.answers},
            {"fastest_seconds", pace.fastest_seconds},
            {"median_seconds", pace.median_seconds},
            {"slowest_seconds", pace.slowest_seconds},
            {"limit_seconds", pace.limit_seconds}};
}

ScanReport scan_report_from_json(const json& value) {
    ScanReport report;
    report.name = value.at("name").get<std::string>();
    report.task_type = value.at("task_type").get<std::string>();
    report.dry_run = value.at("dry_run").get<bool>();
    const json& source = value.at("source_report");
    report.source_report = source.is_null() ? std::string() : source.get<std::string>();
    report.started_at = value.at("started_at").get<std::string>();
    report.finished_at = value.value("finished_at", "");
    report.end_reason = value.value("end_reason", "");
    report.total = value.value("total", 0);
    report.counts = value.value("counts", std::map<std::string, int>{});
    for (const json& record : value.at("records")) {
        report.records.push_back(record_from_json(record));
    }
    if (const auto pace = value.find("game_pace"); pace != value.end() && !pace->is_null()) {
        report.pace = core::GamePaceFigures{.answers = pace->at("answers").get<int>(),
                                            .fastest_seconds = pace->at("fastest_seconds").get<double>(),
                                            .median_seconds = pace->at("median_seconds").get<double>(),
                                            .slowest_seconds = pace->at("slowest_seconds").get<double>(),
                                            .limit_seconds = pace->at("limit_seconds").get<double>()};
    }
    return report;
}

std::string to_csv(const ScanReport& report, const ReportNames& names) {
    const auto name_of = [](const auto& lookup, const std::string& id) {
        return lookup ? lookup(id).value_or("") : std::string();
    };
    std::string csv = "\xEF\xBB\xBF";
    csv += "页,行,列,属性1,属性1名称,等级1,属性2,属性2名称,等级2,属性3,属性3名称,等级3,稀有度,锁定(前),"
           "弃用(前),判定,跳过原因,原因,匹配武器,匹配武器名称,高等级,点击,锁定(后),弃用(后)\r\n";
    for (const core::EssenceEvent& record : report.records) {
        std::vector<std::string> fields{std::to_string(record.page), std::to_string(record.row),
                                        std::to_string(record.column)};
        for (std::size_t i = 0; i < record.stats.size(); ++i) {
            fields.push_back(record.stats[i].value_or(""));
            fields.push_back(record.stats[i] ? name_of(names.stat, *record.stats[i]) : "");
            fields.push_back(record.levels[i] ? std::to_string(*record.levels[i]) : "");
        }
        std::vector<std::string> weapon_names;
        for (const std::string& weapon : record.matched_weapons) {
            // An unknown weapon keeps its ID in the list, so the names stay in step with the IDs.
            const std::string name = name_of(names.weapon, weapon);
            weapon_names.push_back(name.empty() ? weapon : name);
        }
        std::vector<std::string> clicks;
        for (const core::EssenceClick& click : record.clicks) {
            clicks.push_back(click_text(click));
        }
        fields.push_back(record.rarity);
        fields.push_back(yes_no(record.lock_known, record.locked));
        fields.push_back(yes_no(record.deprecate_known, record.deprecated));
        fields.push_back(record.quality);
        fields.push_back(record.skip_reason);
        fields.push_back(record.reason);
        fields.push_back(fmt::format("{}", fmt::join(record.matched_weapons, " ")));
        fields.push_back(fmt::format("{}", fmt::join(weapon_names, "、")));
        fields.push_back(record.high_level ? "是" : "否");
        fields.push_back(fmt::format("{}", fmt::join(clicks, " ")));
        fields.push_back(yes_no(record.lock_known, record.locked_after));
        fields.push_back(yes_no(record.deprecate_known, record.deprecated_after));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            csv += (i == 0 ? "" : ",") + csv_field(fields[i]);
        }
        csv += "\r\n";
    }
    return csv;
}

} // namespace gemsight::reports
