// The profile folders: listing, loading, whole-or-nothing writes, removal, zip export and import.
#include "profiles/template_profile_store.hpp"

#include "core/utf8_path.hpp"
#include "logging/logger.hpp"
#include "profiles/profile_names.hpp"
#include "profiles/template_image.hpp"
#include "settings/atomic_file.hpp"
#include "settings/temporary_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace gemsight::profiles {

namespace fs = std::filesystem;
using core::utf8_path;
using core::utf8_text;

namespace {

// Folders that are not profiles: a profile being written (".tmp-…") or being removed (".old-…").
constexpr std::string_view WORK_FOLDER_PREFIX = ".";

std::string work_folder_name(std::string_view kind) {
    static std::atomic<unsigned long long> counter{0};
    return fmt::format(".{}-{}-{}", kind, settings::temporary_suffix(), ++counter);
}

// Removes a work folder when it goes out of scope, whatever happened.
class WorkFolder {
public:
    explicit WorkFolder(fs::path path) : path_(std::move(path)) {}
    ~WorkFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
        if (ec) {
            logging::logger().warning("Cannot remove the work folder {}: {}", utf8_text(path_), ec.message());
        }
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_file_bounded(const fs::path& path, std::size_t max_bytes, std::string_view what) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        throw ProfileError(fmt::format("{} is missing or unreadable", what));
    }
    if (size > max_bytes) {
        throw ProfileError(fmt::format("{} is {} bytes, more than {}", what, size, max_bytes));
    }
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        throw ProfileError(fmt::format("{} cannot be read", what));
    }
    return content;
}

// The names listed in a manifest must be exactly the templates given, each once.
void check_templates_match(const ProfileManifest& manifest, const std::set<std::string>& given) {
    std::set<std::string> listed;
    for (const auto& info : manifest.templates) {
        check_template_name(info.name);
        if (!listed.insert(info.name).second) {
            throw ProfileError(fmt::format("profile.json lists the template '{}' twice", info.name));
        }
        if (!given.contains(info.name)) {
            throw ProfileError(
                fmt::format("profile.json lists the template '{}', which is missing", info.name));
        }
    }
    for (const auto& name : given) {
        if (!listed.contains(name)) {
            throw ProfileError(fmt::format("the template '{}' is not listed in profile.json", name));
        }
    }
}

} // namespace

TemplateProfileStore::TemplateProfileStore(fs::path root_dir, ProfileLimits limits)
    : profiles_dir_(std::move(root_dir) / "profiles"), limits_(limits) {}

fs::path TemplateProfileStore::profile_dir(std::string_view name) const {
    check_profile_name(name);
    return profiles_dir_ / utf8_path(name);
}

bool TemplateProfileStore::exists(std::string_view name) const {
    std::error_code ec;
    return fs::is_regular_file(profile_dir(name) / MANIFEST_FILE_NAME, ec);
}

std::vector<ProfileManifest> TemplateProfileStore::list() const {
    std::vector<ProfileManifest> manifests;
    std::error_code ec;
    for (fs::directory_iterator it(profiles_dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string folder = utf8_text(it->path().filename());
        std::error_code type_error;
        if (folder.starts_with(WORK_FOLDER_PREFIX) || !it->is_directory(type_error)) {
            continue;
        }
        try {
            check_profile_name(folder);
            auto manifest = parse_manifest(read_file_bounded(
                it->path() / MANIFEST_FILE_NAME, limits_.archive.max_entry_bytes, "profile.json"));
            manifest.name = folder;
            manifests.push_back(std::move(manifest));
        } catch (const ProfileError& error) {
            logging::logger().warning("Skipping the template profile folder {}: {}", utf8_text(it->path()),
                                      error.what());
        }
    }
    std::sort(manifests.begin(), manifests.end(),
              [](const ProfileManifest& a, const ProfileManifest& b) { return a.name < b.name; });
    return manifests;
}

TemplateProfile TemplateProfileStore::load(std::string_view name) const {
    const fs::path dir = profile_dir(name);
    if (!exists(name)) {
        throw ProfileNotFoundError(fmt::format("no template profile named '{}'", name));
    }
    TemplateProfile profile;
    profile.manifest = parse_manifest(
        read_file_bounded(dir / MANIFEST_FILE_NAME, limits_.archive.max_entry_bytes, "profile.json"));
    profile.manifest.name = std::string(name);
    const TemplateImageLimits image_limits{limits_.max_template_width, limits_.max_template_height,
                                           limits_.max_template_file_bytes};
    for (const auto& info : profile.manifest.templates) {
        const auto bytes = read_file_bounded(dir / utf8_path(info.name), limits_.max_template_file_bytes,
                                             fmt::format("template '{}'", info.name));
        profile.templates.push_back({info.name, decode_template_png(info.name, bytes, image_limits)});
    }
    return profile;
}

void TemplateProfileStore::save(std::string_view name, ProfileManifest manifest,
                                const std::vector<ProfileTemplate>& templates, ExistingProfile existing) {
    check_profile_name(name);
    manifest.name = std::string(name);
    if (manifest.created_at.empty()) {
        manifest.created_at = current_utc_timestamp();
    }
    std::set<std::string> given;
    for (const auto& item : templates) {
        check_template_name(item.name);
        if (!given.insert(item.name).second) {
            throw ProfileError(fmt::format("the template '{}' is given twice", item.name));
        }
    }
    check_templates_match(manifest, given);
    const TemplateImageLimits image_limits{limits_.max_template_width, limits_.max_template_height,
                                           limits_.max_template_file_bytes};
    std::map<std::string, std::string> files;
    for (const auto& item : templates) {
        files.emplace(item.name, encode_template_png(item.name, item.image, image_limits));
    }
    // The text written must read back as the same manifest.
    const std::string manifest_text = manifest_to_json_text(manifest);
    (void)parse_manifest(manifest_text);

    std::lock_guard lock(mutex_);
    const fs::path target = profile_dir(name);
    // Any folder of that name counts: one that is not a whole profile may still hold the player's files.
    std::error_code in_the_way;
    if (existing == ExistingProfile::refuse && fs::exists(target, in_the_way)) {
        throw ProfileError(fmt::format("a template profile named '{}' already exists", name));
    }
    fs::create_directories(profiles_dir_);
    WorkFolder staging(profiles_dir_ / work_folder_name("tmp"));
    fs::create_directory(staging.path());
    for (const auto& [file_name, content] : files) {
        settings::atomic_write_file(staging.path() / utf8_path(file_name), content);
    }
    settings::atomic_write_file(staging.path() / MANIFEST_FILE_NAME, manifest_text);

    std::error_code ec;
    if (!fs::exists(target, ec)) {
        fs::rename(staging.path(), target);
        settings::sync_directory(profiles_dir_);
        return;
    }
    // Replacing: the old folder steps aside, the new one takes its name, then the old one goes. A
    // failure in between puts the old folder back.
    WorkFolder previous(profiles_dir_ / work_folder_name("old"));
    fs::rename(target, previous.path());
    try {
        fs::rename(staging.path(), target);
    } catch (...) {
        fs::rename(previous.path(), target, ec);
        throw;
    }
    settings::sync_directory(profiles_dir_);
}

void TemplateProfileStore::remove(std::string_view name) {
    std::lock_guard lock(mutex_);
    const fs::path target = profile_dir(name);
    std::error_code ec;
    if (!fs::is_directory(target, ec)) {
        throw ProfileNotFoundError(fmt::format("no template profile named '{}'", name));
    }
    // Renamed first, so a removal cut short never leaves half a profile under its name.
    WorkFolder doomed(profiles_dir_ / work_folder_name("old"));
    fs::rename(target, doomed.path());
    settings::sync_directory(profiles_dir_);
}

std::string TemplateProfileStore::export_zip(std::string_view name) const {
    const fs::path dir = profile_dir(name);
    if (!exists(name)) {
        throw ProfileNotFoundError(fmt::format("no template profile named '{}'", name));
    }
    const std::string manifest_text =
        read_file_bounded(dir / MANIFEST_FILE_NAME, limits_.archive.max_entry_bytes, "profile.json");
    const ProfileManifest manifest = parse_manifest(manifest_text);
    std::vector<archive::ZipEntry> entries{{std::string(MANIFEST_FILE_NAME), manifest_text}};
    for (const auto& info : manifest.templates) {
        entries.push_back(
            {info.name, read_file_bounded(dir / utf8_path(info.name), limits_.max_template_file_bytes,
                                          fmt::format("template '{}'", info.name))});
    }
    return archive::write_zip(entries);
}

ProfileManifest TemplateProfileStore::import_zip(std::string_view archive_bytes, ExistingProfile existing) {
    if (archive_bytes.size() > limits_.max_archive_bytes) {
        throw ProfileError(fmt::format("the archive is {} bytes, more than {}", archive_bytes.size(),
                                       limits_.max_archive_bytes));
    }
    std::vector<archive::ZipEntry> entries;
    try {
        entries = archive::read_zip(archive_bytes, limits_.archive);
    } catch (const archive::ZipError& error) {
        throw ProfileError(fmt::format("not a usable profile archive: {}", error.what()));
    }
    const archive::ZipEntry* manifest_entry = nullptr;
    for (const auto& entry : entries) {
        if (entry.name.find_first_of("/\\") != std::string::npos) {
            throw ProfileError(fmt::format("the archive entry '{}' is in a folder; a profile archive is flat",
                                           printable_name(entry.name)));
        }
        if (entry.name == MANIFEST_FILE_NAME) {
            manifest_entry = &entry;
            continue;
        }
        if (const auto reason = unsafe_name_reason(entry.name); !reason.empty()) {
            throw ProfileError(fmt::format("the archive entry '{}' has an unsafe name: {}",
                                           printable_name(entry.name), reason));
        }
        if (!entry.name.ends_with(TEMPLATE_EXTENSION)) {
            throw ProfileError(
                fmt::format("the archive entry '{}' is neither profile.json nor a .png template",
                            printable_name(entry.name)));
        }
    }
    if (manifest_entry == nullptr) {
        throw ProfileError("the archive has no profile.json");
    }
    ProfileManifest manifest = parse_manifest(manifest_entry->data);
    const TemplateImageLimits image_limits{limits_.max_template_width, limits_.max_template_height,
                                           limits_.max_template_file_bytes};
    std::vector<ProfileTemplate> templates;
    for (const auto& entry : entries) {
        if (&entry != manifest_entry) {
            templates.push_back({entry.name, decode_template_png(entry.name, entry.data, image_limits)});
        }
    }
    const std::string name = manifest.name;
    save(name, std::move(manifest), templates, existing);
    return load(name).manifest;
}

} // namespace gemsight::profiles
