#!/usr/bin/env bash
# Set-up, build and the whole test suite: the one command for the tests.
# The build's and the tests' own output goes to build/test.log; what is
# printed is each failed test with its output, then ctest's closing summary
# (the "N% tests passed, M tests failed out of T" line, the tests that did
# not run and those that failed) and the log's name. The exit status is
# ctest's (the build's when the build fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
mkdir -p build
log=build/test.log
: >"$log"
echo "Building into build/ and running every test; the whole log goes to $log"
status=0
bash tools/build.sh build >>"$log" 2>&1 || status=$?
if ((status != 0)); then
  echo "The build failed; the end of $log:"
  tail -n 40 "$log"
  echo "The whole log: $log"
  exit "$status"
fi
ctest --test-dir build --output-on-failure -j "$(nproc)" >>"$log" 2>&1 || status=$?
# A result line that is not "Passed" or "Skipped" starts a failed test's
# block (its output follows it); the next start or result line ends it.
# ctest's closing summary and everything after it is printed as it stands.
awk '
  /tests passed, .* tests failed out of/ { summary = 1 }
  summary { print; next }
  /^ *Start +[0-9]+: / { failed = 0; next }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
    failed = ($0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /\*\*\*Skipped|Skipped +[0-9.]+ sec$/)
  }
  failed { print }
' "$log"
if ! grep -q 'tests passed, .* tests failed out of' "$log"; then
  echo "ctest ended without its summary; the end of $log:"
  tail -n 40 "$log"
fi
echo "The whole log: $log"
exit "$status"
