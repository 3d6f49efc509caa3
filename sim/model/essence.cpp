// Rarity naming for the truth files.
#include "sim/model/essence.hpp"

namespace gemsight::sim {

std::string rarity_label(int rarity) {
    if (rarity == 5) {
        return "5";
    }
    if (rarity == 4) {
        return "4";
    }
    return "other";
}

} // namespace gemsight::sim
