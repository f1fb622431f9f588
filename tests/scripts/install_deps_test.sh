#!/usr/bin/env bash
# Runs scripts/install-deps.sh against stand-ins of dpkg-query, id, sudo and apt-get that
# record what they were asked, in a PATH of their own.
set -uo pipefail

script="$1"
source "$(dirname "$0")/script_test_common.sh"

# make_bin <dir> <uid> <missing package or ""> <with sudo: yes|no> <real dpkg-query: yes|no>
make_bin() {
  local bin="$1" uid="$2" missing="$3" sudo="$4" real="$5"
  mkdir -p "$bin"
  ln -s "$(command -v grep)" "$bin/grep"
  printf '#!/bin/bash\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/bash\necho "apt-get $*" >>"%s/calls"\n' "$bin" >"$bin/apt-get"
  if [ "$sudo" = yes ]; then
    printf '#!/bin/bash\necho "sudo $1" >>"%s/calls"\nexec "$@"\n' "$bin" >"$bin/sudo"
  fi
  if [ "$real" = yes ]; then
    ln -s "$(command -v dpkg-query)" "$bin/dpkg-query"
  else
    cat >"$bin/dpkg-query" <<STUB
#!/bin/bash
name="\${!#}"
if [ "\$name" = "$missing" ]; then echo -n "unknown ok not-installed"; exit 1; fi
echo -n "install ok installed"
STUB
  fi
  chmod +x "$bin"/*
}

run() { # <bin> -> exit status in $status, output in $bin/out
  local bin="$1"
  PATH="$bin" /bin/bash "$script" >"$bin/out" 2>&1
  status=$?
}

calls() { cat "$1/calls" 2>/dev/null; }

# 1. This machine, after the build: every package the script names is installed, so no
#    apt-get, no sudo and no root are asked for.
bin="$work/installed"
make_bin "$bin" 1000 "" no yes
run "$bin"
[ "$status" -eq 0 ] || fail "everything installed: exit $status: $(cat "$bin/out")"
[ -z "$(calls "$bin")" ] || fail "everything installed: still called: $(calls "$bin")"

# 2. A package missing, no root and no sudo: a clear message naming it, no apt-get.
bin="$work/nosudo"
make_bin "$bin" 1000 pulseaudio no no
run "$bin"
[ "$status" -ne 0 ] || fail "no sudo: reported success"
grep -q "missing: pulseaudio" "$bin/out" || fail "no sudo: message does not name the package: $(cat "$bin/out")"
[ -z "$(calls "$bin")" ] || fail "no sudo: called: $(calls "$bin")"

# 3. A package missing, no root, sudo at hand: apt-get through sudo, for that package only.
bin="$work/sudo"
make_bin "$bin" 1000 cmake yes no
run "$bin"
[ "$status" -eq 0 ] || fail "sudo: exit $status: $(cat "$bin/out")"
grep -q "^apt-get install .* cmake$" "$bin/calls" || fail "sudo: no install of cmake: $(calls "$bin")"
grep -q "^sudo apt-get" "$bin/calls" || fail "sudo: apt-get not run through sudo: $(calls "$bin")"

# 4. A package missing as root: apt-get directly.
bin="$work/root"
make_bin "$bin" 0 cmake no no
run "$bin"
[ "$status" -eq 0 ] || fail "root: exit $status: $(cat "$bin/out")"
[ "$(grep -c '^apt-get' "$bin/calls")" -eq 2 ] || fail "root: expected update and install: $(calls "$bin")"

[ "$failures" -eq 0 ] && echo "install-deps: all cases passed"
exit "$failures"
