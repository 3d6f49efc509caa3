// Whether this test program is built with a sanitizer, for suites that shrink their cases there or
// leave out checks the sanitizer's own runtime distorts.
#pragma once

// GCC announces the sanitizers with macros, clang through __has_feature.
#if defined(__has_feature)
#define GEMSIGHT_TEST_HAS_FEATURE(feature) __has_feature(feature)
#else
#define GEMSIGHT_TEST_HAS_FEATURE(feature) 0
#endif

namespace gemsight::testing {

#if defined(__SANITIZE_THREAD__) || GEMSIGHT_TEST_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitizerBuild = true;
#else
inline constexpr bool kThreadSanitizerBuild = false;
#endif

#if defined(__SANITIZE_ADDRESS__) || GEMSIGHT_TEST_HAS_FEATURE(address_sanitizer)
inline constexpr bool kAddressSanitizerBuild = true;
#else
inline constexpr bool kAddressSanitizerBuild = false;
#endif

// Neither compiler announces this one; the sanitizer build settings define the macro.
#if defined(GEMSIGHT_UNDEFINED_SANITIZER)
inline constexpr bool kUndefinedBehaviorSanitizerBuild = true;
#else
inline constexpr bool kUndefinedBehaviorSanitizerBuild = false;
#endif

} // namespace gemsight::testing
