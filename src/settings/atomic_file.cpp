// Write-to-temporary, flush, rename: the old file stays whole until the new one is complete.
#include "settings/atomic_file.hpp"

#include "settings/temporary_file.hpp"

namespace gemsight::settings {

void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook) {
    auto temporary_path = target;
    temporary_path += ".tmp-" + temporary_suffix();
    TemporaryFile temporary(temporary_path);
    const auto half = content.size() / 2;
    temporary.write_all(content.substr(0, half));
    if (hook) {
        hook("partial");
    }
    temporary.write_all(content.substr(half));
    temporary.sync();
    temporary.close_checked();
    if (hook) {
        hook("before_rename");
    }
    temporary.rename_to(target);
    sync_directory(target.parent_path());
}

} // namespace gemsight::settings
