// Builds without a desktop backend know no window manager.
#include "diagnostics/system_facts.hpp"

namespace gemsight::diagnostics {

std::optional<std::string> window_manager_name() {
    return std::nullopt;
}

} // namespace gemsight::diagnostics
