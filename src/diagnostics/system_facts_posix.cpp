// The operating system's facts from uname.
#include "diagnostics/system_facts.hpp"

#include <sys/utsname.h>

namespace gemsight::diagnostics {

nlohmann::ordered_json operating_system_facts() {
    struct utsname names {};
    if (::uname(&names) != 0) {
        return {{"name", nullptr}};
    }
    return {{"name", names.sysname},
            {"release", names.release},
            {"version", names.version},
            {"machine", names.machine}};
}

} // namespace gemsight::diagnostics
