// Validation of UserSetting from JSON (collecting every problem) and its serialisation.
#include "settings/user_setting.hpp"

#include "settings/validation_error.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <limits>

namespace gemsight::settings {

namespace {

constexpr std::string_view kModelName = "UserSetting";

template <typename Json> class Validator {
public:
    std::vector<ValidationProblem> problems;

    void add(std::vector<LocationStep> loc, std::string msg, std::string type) {
        problems.push_back(ValidationProblem{std::move(loc), std::move(msg), std::move(type)});
    }

    // Whole numbers only: JSON integers, or numbers with no fractional part; never booleans or text.
    std::optional<int> integer(const Json& value, const std::vector<LocationStep>& loc,
                               std::optional<int> ge = {}, std::optional<int> le = {}) {
        std::optional<long long> number;
        if (value.is_number_integer()) {
            if (value.is_number_unsigned() &&
                value.template get<unsigned long long>() >
                    static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
                number = std::numeric_limits<long long>::max();
            } else {
                number = value.template get<long long>();
            }
        } else if (value.is_number_float()) {
            const double real = value.template get<double>();
            if (!std::isfinite(real) || std::trunc(real) != real) {
                add(loc, "Input should be a valid integer, got a number with a fractional part",
                    "int_from_float");
                return std::nullopt;
            }
            if (std::fabs(real) > 9.0e18) {
                add(loc, "Input should be a valid integer, unable to parse number as an integer",
                    "int_parsing_size");
                return std::nullopt;
            }
            number = static_cast<long long>(real);
        } else {
            add(loc, "Input should be a valid integer", "int_type");
            return std::nullopt;
        }
        if (ge && *number < *ge) {
            add(loc, fmt::format("Input should be greater than or equal to {}", *ge), "greater_than_equal");
            return std::nullopt;
        }
        if (le && *number > *le) {
            add(loc, fmt::format("Input should be less than or equal to {}", *le), "less_than_equal");
            return std::nullopt;
        }
        if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
            add(loc, "Input should be a valid integer, unable to parse number as an integer",
                "int_parsing_size");
            return std::nullopt;
        }
        return static_cast<int>(*number);
    }

    std::optional<bool> boolean(const Json& value, const std::vector<LocationStep>& loc) {
        if (!value.is_boolean()) {
            add(loc, "Input should be a valid boolean", "bool_type");
            return std::nullopt;
        }
        return value.template get<bool>();
    }

    template <typename E, std::size_t N>
    std::optional<E> enumeration(const Json& value, const std::vector<LocationStep>& loc,
                                 const std::array<std::pair<E, std::string_view>, N>& table) {
        if (value.is_string()) {
            const auto& text = value.template get_ref<const std::string&>();
            for (const auto& [member, member_text] : table) {
                if (member_text == text) {
                    return member;
                }
            }
        }
        std::vector<std::string> quoted;
        for (const auto& entry : table) {
            quoted.push_back(fmt::format("'{}'", entry.second));
        }
        const std::string last = quoted.back();
        quoted.pop_back();
        add(loc, fmt::format("Input should be {} or {}", fmt::join(quoted, ", "), last), "enum");
        return std::nullopt;
    }

    // A string or null; nullopt-of-optional means the value was invalid.
    std::optional<std::optional<std::string>> nullable_string(const Json& value,
                                                              const std::vector<LocationStep>& loc) {
        if (value.is_null()) {
            return std::optional<std::string>{};
        }
        if (!value.is_string()) {
            add(loc, "Input should be a valid string", "string_type");
            return std::nullopt;
        }
        return std::optional<std::string>{value.template get<std::string>()};
    }

    std::optional<std::vector<std::string>> string_list(const Json& value,
                                                        const std::vector<LocationStep>& loc) {
        if (!value.is_array()) {
            add(loc, "Input should be a valid list", "list_type");
            return std::nullopt;
        }
        std::vector<std::string> result;
        bool valid = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_string()) {
                auto item_loc = loc;
                item_loc.emplace_back(static_cast<int>(i));
                add(std::move(item_loc), "Input should be a valid string", "string_type");
                valid = false;
                continue;
            }
            result.push_back(value[i].template get<std::string>());
        }
        return valid ? std::optional(std::move(result)) : std::nullopt;
    }

    std::optional<EssenceStats> essence_stats(const Json& value, const std::vector<LocationStep>& loc) {
        if (!value.is_object()) {
            add(loc, "Input should be a valid dictionary or instance of EssenceStats", "model_type");
            return std::nullopt;
        }
        EssenceStats rule;
        bool valid = true;
        const std::pair<const char*, std::optional<std::string>*> fields[] = {
            {"attribute", &rule.attribute}, {"secondary", &rule.secondary}, {"skill", &rule.skill}};
        for (const auto& [name, target] : fields) {
            auto field_loc = loc;
            field_loc.emplace_back(std::string(name));
            const auto found = value.find(name);
            if (found == value.end()) {
                add(std::move(field_loc), "Field required", "missing");
                valid = false;
                continue;
            }
            if (auto parsed = nullable_string(*found, field_loc)) {
                *target = std::move(*parsed);
            } else {
                valid = false;
            }
        }
        return valid ? std::optional(std::move(rule)) : std::nullopt;
    }

    std::optional<std::vector<EssenceStats>> essence_stats_list(const Json& value,
                                                                const std::vector<LocationStep>& loc) {
        if (!value.is_array()) {
            add(loc, "Input should be a valid list", "list_type");
            return std::nullopt;
        }
        std::vector<EssenceStats> result;
        bool valid = true;
        for (std::size_t i = 0; i < value.size(); ++i) {
            auto item_loc = loc;
            item_loc.emplace_back(static_cast<int>(i));
            if (auto rule = essence_stats(value[i], item_loc)) {
                result.push_back(std::move(*rule));
            } else {
                valid = false;
            }
        }
        return valid ? std::optional(std::move(result)) : std::nullopt;
    }
};

template <typename Json> UserSetting validate(const Json& data) {
    Validator<Json> v;
    if (!data.is_object()) {
        v.add({}, "Input should be a valid dictionary or instance of UserSetting", "model_type");
        throw SettingsValidationError(std::string(kModelName), std::move(v.problems));
    }
    UserSetting result;
    // Reads one field when present; a missing key keeps the default already in result.
    const auto field = [&](const char* name, auto&& read) {
        const auto found = data.find(name);
        if (found != data.end()) {
            read(*found, std::vector<LocationStep>{std::string(name)});
        }
    };
    const auto assign = [](auto& target) {
        return [&target](const auto& parsed) {
            if (parsed) {
                target = *parsed;
            }
        };
    };
    field("version",
          [&](const Json& value, const auto& loc) { assign(result.version)(v.integer(value, loc)); });
    field("trash_weapon_ids", [&](const Json& value, const auto& loc) {
        assign(result.trash_weapon_ids)(v.string_list(value, loc));
    });
    field("treasure_essence_stats", [&](const Json& value, const auto& loc) {
        assign(result.treasure_essence_stats)(v.essence_stats_list(value, loc));
    });
    field("treasure_action", [&](const Json& value, const auto& loc) {
        assign(result.treasure_action)(v.enumeration(value, loc, kActionTexts));
    });
    field("trash_action", [&](const Json& value, const auto& loc) {
        assign(result.trash_action)(v.enumeration(value, loc, kActionTexts));
    });
    field("non_five_star_behavior", [&](const Json& value, const auto& loc) {
        assign(result.non_five_star_behavior)(v.enumeration(value, loc, kNonFiveStarBehaviorTexts));
    });
    field("high_level_treasure_enabled", [&](const Json& value, const auto& loc) {
        assign(result.high_level_treasure_enabled)(v.boolean(value, loc));
    });
    field("high_level_treasure_attribute_threshold", [&](const Json& value, const auto& loc) {
        assign(result.high_level_treasure_attribute_threshold)(v.integer(value, loc, 1, 6));
    });
    field("high_level_treasure_secondary_threshold", [&](const Json& value, const auto& loc) {
        assign(result.high_level_treasure_secondary_threshold)(v.integer(value, loc, 1, 6));
    });
    field("high_level_treasure_skill_threshold", [&](const Json& value, const auto& loc) {
        assign(result.high_level_treasure_skill_threshold)(v.integer(value, loc, 1, 3));
    });
    field("auto_page_flip",
          [&](const Json& value, const auto& loc) { assign(result.auto_page_flip)(v.boolean(value, loc)); });
    field("fast_scan",
          [&](const Json& value, const auto& loc) { assign(result.fast_scan)(v.boolean(value, loc)); });
    field("template_profile", [&](const Json& value, const auto& loc) {
        assign(result.template_profile)(v.nullable_string(value, loc));
    });

    if (!v.problems.empty()) {
        throw SettingsValidationError(std::string(kModelName), std::move(v.problems));
    }
    return result;
}

nlohmann::ordered_json optional_text(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

} // namespace

UserSetting UserSetting::from_json(const nlohmann::json& data) {
    return validate(data);
}
UserSetting UserSetting::from_json(const nlohmann::ordered_json& data) {
    return validate(data);
}

nlohmann::ordered_json UserSetting::to_json() const {
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (const auto& rule : treasure_essence_stats) {
        rules.push_back(nlohmann::ordered_json{{"attribute", optional_text(rule.attribute)},
                                               {"secondary", optional_text(rule.secondary)},
                                               {"skill", optional_text(rule.skill)}});
    }
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["version"] = version;
    document["trash_weapon_ids"] = trash_weapon_ids;
    document["treasure_essence_stats"] = std::move(rules);
    document["treasure_action"] = to_string(treasure_action);
    document["trash_action"] = to_string(trash_action);
    document["non_five_star_behavior"] = to_string(non_five_star_behavior);
    document["high_level_treasure_enabled"] = high_level_treasure_enabled;
    document["high_level_treasure_attribute_threshold"] = high_level_treasure_attribute_threshold;
    document["high_level_treasure_secondary_threshold"] = high_level_treasure_secondary_threshold;
    document["high_level_treasure_skill_threshold"] = high_level_treasure_skill_threshold;
    document["auto_page_flip"] = auto_page_flip;
    if (fast_scan) {
        document["fast_scan"] = fast_scan;
    }
    if (template_profile) {
        document["template_profile"] = *template_profile;
    }
    return document;
}

std::string UserSetting::to_file_text() const {
    return to_json().dump(4);
}

std::string UserSetting::describe() const {
    std::string text;
    const auto document = to_json();
    for (const auto& [key, value] : document.items()) {
        if (!text.empty()) {
            text += ' ';
        }
        text += key + "=" + (value.is_string() ? value.template get<std::string>() : value.dump());
    }
    return text;
}

void UserSetting::update_from_model(const UserSetting& other) {
    if (this != &other) {
        *this = other;
    }
}

void UserSetting::update_from_dict(const nlohmann::json& data) {
    update_from_model(from_json(data));
}
void UserSetting::update_from_dict(const nlohmann::ordered_json& data) {
    update_from_model(from_json(data));
}

} // namespace gemsight::settings
