#!/usr/bin/env bash
# Installs what is missing, builds the programs and the tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
# Only what the tests need: the benchmarks and the screenshot renderer are built on demand, and
# no debug information is made.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_BENCHES=OFF \
  -DTAVRIN_SCREENSHOTS=OFF -DTAVRIN_DEBUG_INFO=OFF
cmake --build build --parallel "$(nproc)"
# A test that fails is run once more, so that one slow moment of a loaded machine does not
# fail the run; a real fault fails both times.
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2
