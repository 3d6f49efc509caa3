// Write-to-temporary, flush, rename: the old file stays whole until the new one is complete.
#include "settings/atomic_file.hpp"

#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "settings/temporary_file.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <system_error>

namespace gemsight::settings {

namespace {

// Two writes of one target in this process (two screenshots within a second) need two temporaries.
std::string next_temporary_suffix() {
    static std::atomic<unsigned long long> counter{0};
    return temporary_suffix() + "-" + std::to_string(++counter);
}

} // namespace

void atomic_write_file(const std::filesystem::path& target, std::string_view content,
                       const AtomicWriteHook& hook) {
    auto temporary_path = target;
    temporary_path += ".tmp-" + next_temporary_suffix();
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

bool is_stale_temporary_name(std::string_view file_name,
                             std::initializer_list<std::string_view> other_suffixes) {
    for (const std::string_view suffix : other_suffixes) {
        if (file_name.size() > suffix.size() && file_name.ends_with(suffix)) {
            return true;
        }
    }
    const auto marker = file_name.rfind(".tmp-");
    if (marker == std::string_view::npos || marker == 0) {
        return false;
    }
    const std::string_view rest = file_name.substr(marker + 5);
    // "{pid}" or "{pid}-{n}": digits, at most one inner hyphen.
    return !rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front())) != 0 &&
           std::isdigit(static_cast<unsigned char>(rest.back())) != 0 &&
           std::count(rest.begin(), rest.end(), '-') <= 1 &&
           std::all_of(rest.begin(), rest.end(),
                       [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::size_t remove_stale_temporaries(const std::filesystem::path& directory,
                                     std::initializer_list<std::string_view> other_suffixes) {
    std::size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = core::utf8_text(it->path().filename());
        std::error_code type_error;
        if (!is_stale_temporary_name(name, other_suffixes) || !it->is_regular_file(type_error)) {
            continue;
        }
        std::error_code remove_error;
        if (std::filesystem::remove(it->path(), remove_error)) {
            ++removed;
        } else if (remove_error) {
            logging::logger().warning("Cannot remove the stale temporary file {}: {}",
                                      core::utf8_text(it->path()), remove_error.message());
        }
    }
    return removed;
}

} // namespace gemsight::settings
