// The template profiles in <root>/profiles/<name>/: profile.json and PNG templates under the shipped
// templates' names. Every write is whole or nothing: a profile is filled in a temporary folder beside
// the others and renamed into place.
#pragma once

#include "archive/zip.hpp"
#include "profiles/profile_errors.hpp"
#include "profiles/profile_manifest.hpp"

#include <opencv2/core.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gemsight::profiles {

// A template image at the 1080p logical scale, as recognition sees the screen (grey or BGR).
struct ProfileTemplate {
    std::string name; // e.g. "已锁定.png"
    cv::Mat image;
};

struct TemplateProfile {
    ProfileManifest manifest;
    std::vector<ProfileTemplate> templates; // in the manifest's order
};

// Whether a write may replace a profile of the same name.
enum class ExistingProfile { refuse, replace };

// What a template image and an imported archive may be at most.
struct ProfileLimits {
    int max_template_width = 1920; // a template is matched inside a region of the 1920x1080 frame
    int max_template_height = 1080;
    std::size_t max_template_file_bytes = 4U << 20;
    archive::ZipLimits archive{.max_entries = 128, .max_entry_bytes = 4U << 20, .max_total_bytes = 32U << 20};
    std::size_t max_archive_bytes = 16U << 20; // the server takes request bodies up to 16 MiB
};

class TemplateProfileStore {
public:
    // Profiles live in root_dir / "profiles" (made on the first save).
    explicit TemplateProfileStore(std::filesystem::path root_dir, ProfileLimits limits = {});

    [[nodiscard]] const std::filesystem::path& profiles_dir() const { return profiles_dir_; }
    // The folder of a profile (the name is checked; the folder may not exist).
    [[nodiscard]] std::filesystem::path profile_dir(std::string_view name) const;

    // The manifests of every readable profile, sorted by name. A folder that is not a whole profile
    // (no or a broken profile.json, a leftover temporary folder) is skipped with a warning.
    [[nodiscard]] std::vector<ProfileManifest> list() const;
    [[nodiscard]] bool exists(std::string_view name) const;

    // The manifest and decoded templates. Throws ProfileNotFoundError, or ProfileError when the folder
    // is damaged (a listed template missing or undecodable).
    [[nodiscard]] TemplateProfile load(std::string_view name) const;

    // Writes the profile `name`: manifest.name becomes `name`, and manifest.templates must list exactly
    // the given templates (the same names; a template not listed is refused). Each template is encoded
    // as PNG. Throws ProfileError (bad names, sizes, an existing profile with `refuse`) before anything
    // is written; std::system_error when the disk fails, leaving the previous profile as it was.
    void save(std::string_view name, ProfileManifest manifest, const std::vector<ProfileTemplate>& templates,
              ExistingProfile existing = ExistingProfile::refuse);

    // Throws ProfileNotFoundError when there is no such profile.
    void remove(std::string_view name);

    // The profile as a flat zip: profile.json first, then the templates' PNG files as stored.
    [[nodiscard]] std::string export_zip(std::string_view name) const;

    // Checks everything first, then saves the archive's profile under the name its profile.json gives.
    // Refuses with ProfileError, writing nothing: an archive over the limits or malformed, entry names
    // that are unsafe or nested, entries other than profile.json and the PNG templates it lists, a
    // template that is not a decodable PNG or is too large, a missing or bad profile.json, an existing
    // profile unless `existing` is replace. Returns the saved manifest.
    ProfileManifest import_zip(std::string_view archive_bytes,
                               ExistingProfile existing = ExistingProfile::refuse);

private:
    std::filesystem::path profiles_dir_;
    ProfileLimits limits_;
    // Writers of this store take turns; readers see a profile whole, as writes rename folders.
    std::mutex mutex_;
};

} // namespace gemsight::profiles
