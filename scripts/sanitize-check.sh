#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer
# conversions checked too, leaks checked at every exit) in build-sanitize/ and runs it; fails
# when a test fails or anything is reported (it is not part of ./test.sh). JOBS sets the
# parallel jobs (default: one a core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
build=build-sanitize
flags="-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_BENCHES=OFF \
  -DTAVRIN_SCREENSHOTS=OFF "-DCMAKE_CXX_FLAGS=$flags -fno-omit-frame-pointer" \
  "-DCMAKE_EXE_LINKER_FLAGS=$flags" \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$build" --parallel "$jobs"
reports="$PWD/$build/reports"
rm -rf "$reports" && mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
# Address and leak reports of every process go to files; undefined behaviour ends the process
# and is said on its standard error, which the suite's log keeps.
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/asan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec scripts/sanitizer-suite.sh "$build" "$reports" "$jobs"
