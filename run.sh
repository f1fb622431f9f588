#!/usr/bin/env bash
# Installs what is missing, builds and starts the network program; arguments go to the program.
# Without arguments it starts on the demo profile, made under the data root on the first run.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<'TEXT'
Usage: ./run.sh [switches]

Starts the network program TavrinNet3. Switches (case does not matter):
  /Profile=<name>   start on this profile without asking (a plain name; quote it when it
                    holds blanks: "/Profile=Late Show")
  /DEBUG=<level>    debug log level: MAX, NORMAL, MEDIUM, NONE or OFF
  /NOSETTINGS       hide the Settings menu
  /NOPLAYERS        hide the players strip
  /NONETWORK        open no network links
  --help, /?        this text

Without switches it starts on the demo profile.
TEXT
  # The demo's own description, once it has been built; --help itself builds nothing.
  if [ -x build/demo/TavrinDemoProfile ]; then
    build/demo/TavrinDemoProfile --help
  fi
  cat <<'TEXT'

Settings, logs and carts live under the data root: $TAVRIN_DATA_ROOT when set, otherwise
the XDG data folder (~/.local/share/TavrinNetwork). The debug log is written to DebugFiles there.
Without a display the program runs off screen; SIGTERM or Ctrl+C shuts it down in order.
TEXT
}

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "/?" ] || [ "${1:-}" = "-h" ]; then
  usage
  exit 0
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)" --target TavrinNet3 TavrinDemoProfile
# Without a display (a bare console or a container) the program runs off screen.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
if [ "$#" -eq 0 ]; then
  build/demo/TavrinDemoProfile
  set -- "/Profile=Demo"
fi
exec build/apps/tavrinnet3/TavrinNet3 "$@"
