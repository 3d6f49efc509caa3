// Rendering of a property dump.
#include "logging/properties.hpp"

#include <map>

namespace gemsight::logging {

std::string PropertyDump::str() const {
    std::map<std::string, std::string> entries;
    for (const auto& [name, value] : properties_) {
        entries.insert_or_assign(name, value);
    }
    for (const auto& [name, value] : attributes_) {
        if (!name.starts_with('_')) {
            entries.emplace(name, value); // a property of the same name wins
        }
    }
    std::string out;
    for (const auto& [name, value] : entries) {
        if (!out.empty()) {
            out += '\n';
        }
        out += name;
        out += ": ";
        out += value;
    }
    return out;
}

} // namespace gemsight::logging
