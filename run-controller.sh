#!/usr/bin/env bash
# Installs what is missing, builds and starts the controller NetQVTController3; arguments go to
# the program. Without arguments it starts on the demo profile, whose control source moves on to
# the next item every minute while the controller runs.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "/?" ] || [ "${1:-}" = "-h" ]; then
  cat <<'TEXT'
Usage: ./run-controller.sh [switches]

Starts the controller NetQVTController3. Switches (case does not matter):
  /Profile=<name>   start on this profile without asking (a plain name)
  /DEBUG=<level>    debug log level: MAX, NORMAL, MEDIUM, NONE or OFF
  /NOSETTINGS       hide the Settings menu (the settings button still opens the dialog)
  --help, /?        this text

Without switches it starts on its own demo profile "ControllerDemo" (made under the data root
on the first run; the network program's demo profile "Demo" is another, so the two programs
never share hardware or settings when both run): station "North FM", the QVT server 127.0.0.1 port 6901, the RCS monitor
port 6940, and a control source (DemoFeeds/nowplaying.txt under the data root) that a small
helper rewrites at the start of every minute until the controller ends. The controller's keys
are written on the first run only; what is changed afterwards stays.
TEXT
  exit 0
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target NetQVTController3 NetQVTControllerDemo \
  TavrinDemoProfile

# Without a display (a bare console or a container) the program runs off screen.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
if [ "$#" -eq 0 ]; then
  build/demo/TavrinDemoProfile
  # Sets the controller up on the first run only; later runs keep what the user changed.
  build/apps/netqvtcontroller3/NetQVTControllerDemo --setup
  # The feeder ends with the process that started it, which the exec below makes the controller.
  build/apps/netqvtcontroller3/NetQVTControllerDemo --feed $$ &
  set -- "/Profile=ControllerDemo"
fi
# The controller takes this script's place, so SIGTERM to the script reaches it.
exec build/apps/netqvtcontroller3/NetQVTController3 "$@"
