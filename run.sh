#!/usr/bin/env bash
# Installs what is missing, builds and starts the network program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target TavrinNet3
# Without a display (a bare console or a container) the program runs off screen.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
exec build/apps/tavrinnet3/TavrinNet3 "$@"
