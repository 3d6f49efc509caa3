// Why a profile operation was refused; the message is the one shown to the player.
#pragma once

#include "core/errors.hpp"

namespace gemsight::profiles {

// Bad input: an unsafe name, a malformed archive or manifest, a template that is not a usable PNG,
// a profile that already exists. The HTTP layer answers 400.
class ProfileError : public core::GemsightError {
public:
    using core::GemsightError::GemsightError;
};

// No profile of that name. The HTTP layer answers 404.
class ProfileNotFoundError : public ProfileError {
public:
    using ProfileError::ProfileError;
};

} // namespace gemsight::profiles
