#!/usr/bin/env bash
# Renders every window off screen into docs/screenshots/*.png; names given select the shots.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_SCREENSHOTS=ON > /dev/null
cmake --build build --parallel 4 --target screenshots
QT_QPA_PLATFORM=offscreen build/apps/screenshots/screenshots docs/screenshots "$@"
