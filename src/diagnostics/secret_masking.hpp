// Keeps secrets out of a bug report: values whose key names a secret, and passwords inside URLs.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace gemsight::diagnostics {

inline constexpr const char* MASKED_VALUE = "***";

// True for a key that names a secret: it contains token, secret, password, passwd, credential,
// api_key, apikey, private_key or auth (case ignored).
[[nodiscard]] bool is_secret_key(const std::string& key);

// Replaces, at any depth, the value of every secret key by MASKED_VALUE, and the user information of
// every URL ("scheme://user:password@host") by MASKED_VALUE. Returns the paths it masked
// ("/a/b/0"), so a reader can be told what was left out.
std::vector<std::string> mask_secrets(nlohmann::ordered_json& value);

} // namespace gemsight::diagnostics
