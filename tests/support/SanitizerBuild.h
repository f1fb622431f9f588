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
// For tests that check everything else first and skip only their figures.
inline constexpr const char* kPageFigures =
    "only the page figures are skipped: a sanitizer build marks no memory unused, as its "
    "terabytes of shadow memory would keep the event loop busy for hours";
inline constexpr const char* kResidentMemory =
    "only the memory figure is skipped: the sanitizer's allocator keeps freed blocks in its "
    "quarantine and adds shadow memory, so resident memory is not what the program holds";
inline constexpr const char* kFigures =
    "only the answer times and the memory figure are skipped: the sanitizer slows every access "
    "several times over and its allocator keeps freed blocks and shadow memory";

} // namespace SanitizerBuild
