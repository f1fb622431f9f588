#!/usr/bin/env bash
# Builds the whole suite with ThreadSanitizer in build-tsan/ and runs it (the sound-device suites
# start a private PulseAudio where one can run, and skip otherwise); fails when a test fails or
# anything is reported (it is not part of ./test.sh). JOBS sets the parallel jobs (default: one a
# core).
# Debian's Qt is not instrumented: accesses made inside its libraries are left to it
# (ignore_noninstrumented_modules), and the program's own hand-offs through Qt's event queue, and
# its locks where the checker does not see them order anything, are made known to it in such a
# build (ThreadHandOff).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
build=build-tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_BENCHES=OFF \
  -DTAVRIN_SCREENSHOTS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build "$build" --parallel "$jobs"
reports="$PWD/$build/reports"
rm -rf "$reports" && mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen
# A test that starts its private sound server while threads run is a fork of a threaded process:
# the server is exec'd at once, so the checker is told not to end the test at its next thread.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=0 exitcode=66 die_after_fork=0 log_path=$reports/tsan"
exec scripts/sanitizer-suite.sh "$build" "$reports" "$jobs"
