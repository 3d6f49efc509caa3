// Whether this test program is built with a sanitizer, for suites that shrink their cases there or
// leave out checks the sanitizer's own runtime distorts.
#pragma once

namespace gemsight::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizerBuild = true;
#else
inline constexpr bool kThreadSanitizerBuild = false;
#endif
#else
inline constexpr bool kThreadSanitizerBuild = false;
#endif

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

#if defined(GEMSIGHT_UNDEFINED_SANITIZER)
inline constexpr bool kUndefinedBehaviorSanitizerBuild = true;
#else
inline constexpr bool kUndefinedBehaviorSanitizerBuild = false;
#endif

} // namespace gemsight::testing
