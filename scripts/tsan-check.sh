#!/usr/bin/env bash
# Builds the audio-engine and play-out tests with ThreadSanitizer in build-tsan/ and runs them
# (the sound-device suites start a private PulseAudio where one can run, and skip otherwise);
# exits non-zero when a suite fails or the checker reports anything.
# Debian's Qt is not instrumented: accesses made inside its libraries are left to it
# (ignore_noninstrumented_modules), and the program's own hand-offs through Qt's event queue are
# made visible to the checker in such a build (ThreadHandOff).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-4}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
cmake --build build-tsan --parallel "$jobs" --target platform_audio_tests \
  platform_audio_sink_tests platform_audio_sink_failure_tests splits_playout_tests
export QT_QPA_PLATFORM=offscreen
# A test that starts its private sound server while threads run is a fork of a threaded process:
# the server is exec'd at once, so the checker is told not to end the test at its next thread.
export TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=0 exitcode=66 die_after_fork=0"
status=0
for suite in tests/platform/audio/platform_audio_tests tests/platform/audio/platform_audio_sink_tests \
  tests/platform/audio/platform_audio_sink_failure_tests tests/splits/splits_playout_tests; do
  echo "== $suite"
  "build-tsan/$suite" || status=$?
done
exit "$status"
