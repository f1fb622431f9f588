#pragma once

// Whether the tests were built with a sanitizer (-fsanitize=..., which the build passes on as
// TAVRIN_SANITIZER_BUILD). A few tests cannot be judged under one and skip, saying why, so that
// the whole suite can run clean under it.
namespace SanitizerBuild {

#if defined(TAVRIN_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kActive = true;
#else
inline constexpr bool kActive = false;
#endif

inline constexpr const char* kWebEngine =
    "Qt WebEngine's own code reports under the sanitizer; the web view is tested in the plain "
    "build";
inline constexpr const char* kAllocator =
    "the sanitizer's allocator replaces the heap whose pages this test counts";

} // namespace SanitizerBuild
