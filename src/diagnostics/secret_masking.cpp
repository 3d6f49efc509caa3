// Masking of secret values in JSON.
#include "diagnostics/secret_masking.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <string_view>

namespace gemsight::diagnostics {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "scheme://user[:password]@rest" with the user information masked; nothing for any other text.
std::optional<std::string> masked_url(const std::string& text) {
    static const std::regex url(R"(^([A-Za-z][A-Za-z0-9+.-]*://)([^/?#@]*)@(.*)$)");
    std::smatch match;
    if (!std::regex_match(text, match, url)) {
        return std::nullopt;
    }
    return match[1].str() + MASKED_VALUE + "@" + match[3].str();
}

void mask(nlohmann::ordered_json& value, const std::string& path, std::vector<std::string>& masked) {
    if (value.is_object()) {
        for (auto& [key, child] : value.items()) {
            const std::string child_path = path + "/" + key;
            if (is_secret_key(key) && !child.is_null()) {
                child = MASKED_VALUE;
                masked.push_back(child_path);
            } else {
                mask(child, child_path, masked);
            }
        }
    } else if (value.is_array()) {
        for (std::size_t index = 0; index < value.size(); ++index) {
            mask(value[index], path + "/" + std::to_string(index), masked);
        }
    } else if (value.is_string()) {
        if (auto url = masked_url(value.get<std::string>())) {
            value = std::move(*url);
            masked.push_back(path);
        }
    }
}

} // namespace

bool is_secret_key(const std::string& key) {
    static constexpr std::array<std::string_view, 9> words = {
        "token", "secret", "password", "passwd", "credential", "api_key", "apikey", "private_key", "auth"};
    const std::string text = lower(key);
    return std::any_of(words.begin(), words.end(),
                       [&text](std::string_view word) { return text.find(word) != std::string::npos; });
}

std::vector<std::string> mask_secrets(nlohmann::ordered_json& value) {
    std::vector<std::string> masked;
    mask(value, "", masked);
    return masked;
}

} // namespace gemsight::diagnostics
