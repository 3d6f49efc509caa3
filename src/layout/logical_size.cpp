// Physical to logical client size.
#include "layout/logical_size.hpp"

#include "layout/rounding.hpp"

#include <stdexcept>

namespace gemsight::layout {

LogicalSize compute_logical_size(int physical_width, int physical_height) {
    if (physical_width <= 0 || physical_height <= 0) {
        throw std::invalid_argument("physical_width and physical_height must be positive integers");
    }
    const double width = physical_width;
    const double height = physical_height;
    const double scale = width / height >= REF_RATIO ? REF_HEIGHT / height : REF_WIDTH / width;
    return {round_half_even(width * scale), round_half_even(height * scale), scale};
}

} // namespace gemsight::layout
