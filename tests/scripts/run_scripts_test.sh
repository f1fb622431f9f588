#!/usr/bin/env bash
# Runs ./run.sh and ./run-controller.sh from a copy of the repository's scripts whose package
# script, cmake and built programs are stand-ins that record what they were asked.
set -uo pipefail

source_dir="$1"
source "$(dirname "$0")/script_test_common.sh"

stub() { # stub <path> <body>
  mkdir -p "$(dirname "$1")"
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$1"
  chmod +x "$1"
}

copy=$work/repo
mkdir -p "$copy/scripts" "$work/bin"
cp "$source_dir/run.sh" "$source_dir/run-controller.sh" "$copy/"
stub "$copy/scripts/install-deps.sh" "echo install-deps >>'$work/calls'"
stub "$work/bin/cmake" "echo \"cmake \$*\" >>'$work/calls'"
export PATH="$work/bin:$PATH"
unset DISPLAY WAYLAND_DISPLAY

# --help prints the switches without installing or building anything.
help="$(cd "$copy" && ./run.sh --help)"
[ -e "$work/calls" ] && fail "run.sh --help installed or built: $(cat "$work/calls")"
for switch in /Profile= /DEBUG= /NOSETTINGS /NOPLAYERS /NONETWORK; do
  grep -q -- "$switch" <<<"$help" || fail "run.sh --help does not name $switch"
done

# The controller takes the script's place: SIGTERM to the script's process reaches it.
stub "$copy/build/demo/TavrinDemoProfile" "exit 0"
stub "$copy/build/apps/netqvtcontroller3/NetQVTControllerDemo" \
  "echo \"demo \$*\" >>'$work/calls'; [ \"\$1\" = --feed ] && echo \$\$ >'$work/feeder.pid' && exec sleep 30; exit 0"
stub "$copy/build/apps/netqvtcontroller3/NetQVTController3" \
  "echo \"controller \$*\" >>'$work/calls'; echo \$\$ >'$work/controller.pid'; trap 'echo stopped >>\"$work/controller.pid\"; exit 0' TERM
while :; do sleep 0.1; done"
(cd "$copy" && exec ./run-controller.sh) &
script=$!
for _ in $(seq 100); do
  [ -s "$work/controller.pid" ] && break
  sleep 0.1
done
if [ "$(head -n1 "$work/controller.pid" 2>/dev/null)" != "$script" ]; then
  fail "the controller runs beside the script instead of in its place"
fi
kill -TERM "$script"
wait "$script"
grep -q stopped "$work/controller.pid" || fail "SIGTERM to the script did not reach the controller"
grep -q "demo --setup" "$work/calls" || fail "the demo set-up did not run"
grep -q "demo --feed $script" "$work/calls" || fail "the feeder does not know whose end to follow"
# Its own demo profile: on the network program's, both programs would open its hardware.
grep -qx "controller /Profile=ControllerDemo" "$work/calls" ||
  fail "the controller does not start on its own demo profile: $(grep controller "$work/calls")"
# Nothing of the stand-ins outlives the test, whatever failed.
for pid_file in feeder.pid controller.pid; do
  [ -s "$work/$pid_file" ] && kill "$(head -n1 "$work/$pid_file")" 2>/dev/null
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "run scripts: all cases passed"
