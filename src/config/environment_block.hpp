// The process environment as "NAME=value" texts in UTF-8, read the way the operating system keeps it.
#pragma once

#include <string>
#include <vector>

namespace gemsight::config {

[[nodiscard]] std::vector<std::string> environment_block();

} // namespace gemsight::config
