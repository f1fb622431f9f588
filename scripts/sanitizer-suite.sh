#!/usr/bin/env bash
# Runs the whole suite of a sanitizer build for sanitize-check.sh and tsan-check.sh. Fails when a
# test fails or any process, a test or a program it starts, reported anything: in a file of the
# reports folder, or on a standard error that the run keeps.
# Usage: scripts/sanitizer-suite.sh <build folder> <reports folder> <jobs>
set -uo pipefail
build=$1
reports=$2
jobs=$3
log="$build/ctest.log"
# Verbose, so that the log keeps what every test and its programs wrote, not only the failures'.
# As in ./test.sh, a test that fails runs once more, so that one slow moment of a loaded machine
# does not fail the run; whatever the first run reported still counts.
ctest --test-dir "$build" --parallel "$jobs" --timeout 600 --output-on-failure -V \
  --repeat until-pass:2 >"$log" 2>&1
status=$?
grep -E "tests passed|tests failed" "$log"
sed -n '/The following tests did not run/,/^$/p;/The following tests FAILED/,$p' "$log"
marks='(Address|Leak|Thread|UndefinedBehavior)Sanitizer:|runtime error:'
if grep -qE "$marks" "$log"; then
  echo "reports on standard error (see $log):"
  grep -E "$marks" "$log" | sort | uniq -c | sort -rn | head -20
  status=1
fi
if [ -n "$(ls -A "$reports")" ]; then
  echo "reports in $reports:"
  grep -hE "$marks" "$reports"/* | sort | uniq -c | sort -rn | head -20
  status=1
fi
[ "$status" -eq 0 ] && echo "no test failed and nothing was reported"
exit "$status"
