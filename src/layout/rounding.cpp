// Pixel rounding helpers shared by the layouts and the scaling adapters.
#include "layout/rounding.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace gemsight::layout {
namespace {

int checked_int(double whole_value, double original) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<int>::max());
    if (!std::isfinite(whole_value) || whole_value < lowest || whole_value > highest) {
        throw std::range_error("Pixel value out of range: " + std::to_string(original));
    }
    return static_cast<int>(whole_value);
}

} // namespace

int round_half_even(double value) {
    const double lower = std::floor(value);
    const double fraction = value - lower; // exact for every double of pixel magnitude
    double result = lower;
    if (fraction > 0.5) {
        result = lower + 1.0;
    } else if (fraction == 0.5) {
        result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }
    return checked_int(result, value);
}

int truncate_toward_zero(double value) {
    return checked_int(std::trunc(value), value);
}

} // namespace gemsight::layout
