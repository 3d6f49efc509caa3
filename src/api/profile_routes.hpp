// The template profile endpoints: list, export and import as zip, activate, go back to the shipped
// templates, delete.
#pragma once

#include "profiles/template_profile_store.hpp"
#include "server/router.hpp"
#include "settings/user_setting_manager.hpp"

#include <functional>
#include <memory>

namespace gemsight::api {

struct ProfileRouteDeps {
    std::function<std::shared_ptr<profiles::TemplateProfileStore>()> store;
    // The manager of config.json, whose `template_profile` names the active profile.
    std::function<std::shared_ptr<settings::UserSettingManager>()> user_setting_manager;
};

// Relative to "/api":
//   GET    /profiles                  {"active": name or null, "profiles": [profile.json's fields +
//   "active"]} GET    /profiles/{name}/export    the profile as a zip (application/zip, an attachment) POST
//   /profiles/import[?replace=true]  body: a zip; answers the imported profile's fields POST
//   /profiles/{name}/activate  makes it the active profile; answers as GET /profiles POST
//   /profiles/deactivate       back to the shipped templates; answers as GET /profiles DELETE
//   /profiles/{name}           removes it (the shipped templates again if it was active)
// A bad name, archive or manifest answers 400, a missing profile 404, with {"detail": why}; a refused
// import writes nothing. Every route runs off the I/O thread and is refused to other sites' pages.
[[nodiscard]] server::Router make_profile_routes(ProfileRouteDeps deps);

} // namespace gemsight::api
