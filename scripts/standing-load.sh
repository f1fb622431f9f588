#!/usr/bin/env bash
# Runs a command beside the load a busy station machine meets, and ends the load with it:
# compilers taking memory (one per two cores, each compiling a heavy source over and over),
# writers dirtying the page cache (four, each rewriting a 256 MiB file), and busy loops at
# twice the cores. The command's exit status is the script's.
#   scripts/standing-load.sh build/bench/network/network_bench loggo
# LOAD_COMPILERS, LOAD_WRITERS and LOAD_LOOPS change the counts; LOAD_SETTLE the seconds the load
# runs before the command starts (default 20, so that the one-minute load has risen).
set -euo pipefail
if [ "$#" -eq 0 ]; then
  echo "Usage: $0 command [arguments]" >&2
  exit 2
fi
cores="$(nproc)"
compilers="${LOAD_COMPILERS:-$(((cores + 1) / 2))}"
writers="${LOAD_WRITERS:-4}"
loops="${LOAD_LOOPS:-$((cores * 2))}"
settle="${LOAD_SETTLE:-20}"
compiler="${CXX:-g++}"

work="$(mktemp -d "${TMPDIR:-/tmp}/standing-load.XXXXXX")"
pids=()
command_pid=""
stop_load() {
  if [ -n "$command_pid" ]; then kill -TERM "$command_pid" 2>/dev/null || true; fi
  # Each worker is a process group of its own, so that its compiler or dd goes with it.
  for pid in "${pids[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_load EXIT
trap 'exit 130' INT TERM

cat >"$work/heavy.cpp" <<'SOURCE'
#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>
template <int N> struct Unrolled {
  static std::map<std::string, std::vector<int>> make() {
    auto m = Unrolled<N - 1>::make();
    m[std::to_string(N)].push_back(N);
    std::regex re("[a-z]+" + std::to_string(N));
    if (std::regex_match(std::to_string(N), re)) m.erase(std::to_string(N));
    return m;
  }
};
template <> struct Unrolled<0> {
  static std::map<std::string, std::vector<int>> make() { return {}; }
};
int main() {
  auto m = Unrolled<120>::make();
  std::unordered_map<std::string, int> u;
  for (auto &[k, v] : m) u[k] = static_cast<int>(v.size());
  std::cout << u.size() << '\n';
}
SOURCE

start_worker() {
  setsid bash -c "$1" >/dev/null 2>&1 &
  pids+=("$!")
}
for i in $(seq "$compilers"); do
  start_worker "while :; do '$compiler' -O2 -std=c++20 -c '$work/heavy.cpp' -o '$work/heavy$i.o'; done"
done
for i in $(seq "$writers"); do
  start_worker "while :; do dd if=/dev/zero of='$work/dirty$i' bs=1M count=256 status=none; done"
done
for i in $(seq "$loops"); do
  start_worker 'while :; do :; done'
done
echo "standing load: $compilers compilers, $writers page-cache writers, $loops busy loops" >&2
# The waits run in the background, so that a signal ends the command and the load at once
# rather than once the command is done.
sleep "$settle" &
wait "$!"
echo "load before the command: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
"$@" &
command_pid="$!"
status=0
wait "$command_pid" || status=$?
command_pid=""
echo "load after the command: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
exit "$status"
