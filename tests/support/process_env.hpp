// Setting and removing process environment variables in tests, the same way on every system.
#pragma once

#include <string>

namespace gemsight::testing {

void set_environment_variable(const std::string& name, const std::string& value);
void unset_environment_variable(const std::string& name);

} // namespace gemsight::testing
