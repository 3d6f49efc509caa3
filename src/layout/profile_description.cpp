// Renders profile members generically through describe().
#include "layout/profile_description.hpp"

#include "logging/properties.hpp"

#include <sstream>
#include <type_traits>

namespace gemsight::layout {
namespace {

template <typename T> void write_list(std::ostream& out, const std::vector<T>& values) {
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out << ", ";
        }
        if constexpr (std::is_same_v<T, std::vector<core::Point>>) {
            write_list(out, values[i]);
        } else {
            out << values[i];
        }
    }
    out << ']';
}

nlohmann::ordered_json point_json(const core::Point& p) {
    return nlohmann::ordered_json::array({p.x, p.y});
}

} // namespace

std::string to_text(const ProfileValue& value) {
    std::ostringstream out;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::vector<int>> || std::is_same_v<T, PointGrid>) {
                write_list(out, v);
            } else {
                out << v;
            }
        },
        value);
    return out.str();
}

void describe_properties(logging::PropertyDump& dump, const ResolutionProfile& profile) {
    for (auto& member : describe(profile)) {
        dump.property(std::string(member.name), [&member] { return to_text(member.value); });
    }
}

nlohmann::ordered_json to_json(const ProfileValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, core::Size>) {
                return nlohmann::ordered_json::array({v.width, v.height});
            } else if constexpr (std::is_same_v<T, core::Point>) {
                return point_json(v);
            } else if constexpr (std::is_same_v<T, core::Region>) {
                return nlohmann::ordered_json::array({point_json(v.p0), point_json(v.p1)});
            } else if constexpr (std::is_same_v<T, std::vector<int>>) {
                return nlohmann::ordered_json(v);
            } else {
                auto rows = nlohmann::ordered_json::array();
                for (const auto& row : v) {
                    auto points = nlohmann::ordered_json::array();
                    for (const auto& p : row) {
                        points.push_back(point_json(p));
                    }
                    rows.push_back(std::move(points));
                }
                return rows;
            }
        },
        value);
}

nlohmann::ordered_json to_json(const ResolutionProfile& profile) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& member : describe(profile)) {
        object[std::string(member.name)] = to_json(member.value);
    }
    return object;
}

} // namespace gemsight::layout
