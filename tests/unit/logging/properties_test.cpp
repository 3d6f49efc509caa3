#include "logging/properties.hpp"

#include "logging/log_level.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gemsight::logging {
namespace {

struct Profile {
    std::string name = "rarity";
    double threshold = 0.8;
    std::vector<int> sizes{3, 4};
    std::optional<int> limit;
    LogLevel level = LogLevel::DEBUG;
    int _cache = 1; // NOLINT: stands for a private attribute that the dump leaves out

    [[nodiscard]] int area() const { return sizes[0] * sizes[1]; }
    [[nodiscard]] std::string broken() const { throw std::runtime_error("template missing"); }
};

void describe_properties(PropertyDump& dump, const Profile& p) {
    dump.property("area", [&] { return p.area(); })
        .property("broken", [&] { return p.broken(); })
        .property("_scale", [] { return 2; })
        .property("name", [] { return std::string("from property"); })
        .attribute("threshold", p.threshold)
        .attribute("sizes", p.sizes)
        .attribute("name", p.name)
        .attribute("limit", p.limit)
        .attribute("level", p.level)
        .attribute("_cache", p._cache);
}

TEST(StrPropertiesAndAttrs, SortedReadableAndAFailingGetterDoesNotStopIt) {
    EXPECT_EQ(str_properties_and_attrs(Profile{}), "_scale: 2\n"
                                                   "area: 12\n"
                                                   "broken: <Error retrieving property: template missing>\n"
                                                   "level: DEBUG\n"
                                                   "limit: none\n"
                                                   "name: from property\n"
                                                   "sizes: [3, 4]\n"
                                                   "threshold: 0.8");
}

} // namespace
} // namespace gemsight::logging
