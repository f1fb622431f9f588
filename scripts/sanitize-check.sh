#!/usr/bin/env bash
# Builds the number and reader tables with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-to-integer conversions checked too) in build-sanitize/ and runs them: numbers from
# outside, INI, log, language, control-source, rich-text and package readers, and the command
# and log fuzz runs. Any report fails the run (it is not part of ./test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-4}"
flags="-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$flags -fno-omit-frame-pointer" "-DCMAKE_EXE_LINKER_FLAGS=$flags" \
  $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
# Each suite and the tests of it that hold the tables (* for all).
suites=(
  "platform/platform_tests:*"
  "platform/platform_fuzz_tests:*"
  "platform/controls/platform_controls_tests:*RichText*"
  "platform/audio/platform_audio_fuzz_tests:*"
  "common/common_tests:Localisation*:RoundHalfEven*:LeadingNumber*:CodePageToCharset*:*ParameterValue*"
  "settings/settings_tests:*TextField*:*GetField*:*HtmlText*:ReaderLimits*:QVTFileSource*:SerialProfile*"
  "splits/splits_tests:CurrentItems*:*AdvertLog*:*LogReader*:SaveBreak*"
  "splits/splits_fuzz_tests:*"
  "splitwindows/splitwindows_tests:SplitServerTest.*"
  "hardware/hardware_tests:SerialIOBox*"
  "network/control_source_parser_tests:*"
  "network/network_command_fuzz_tests:*"
)
targets=()
for suite in "${suites[@]}"; do
  binary="${suite%%:*}"
  targets+=("${binary##*/}")
done
cmake --build build-sanitize --parallel "$jobs" --target "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
# Qt's libraries keep memory to the end of the process by design: leaks are not this check's.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:exitcode=66"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=67"
status=0
for suite in "${suites[@]}"; do
  binary="${suite%%:*}"
  filter="${suite#*:}"
  echo "== $binary ($filter)"
  "build-sanitize/tests/$binary" --gtest_filter="$filter" --gtest_brief=1 || status=$?
done
exit "$status"
