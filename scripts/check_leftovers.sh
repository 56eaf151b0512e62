#!/usr/bin/env bash
# Runs a test command with a temporary directory of its own, which is also its
# tmux socket directory (TMPDIR and TMUX_TMPDIR), lists that directory before
# and after, and fails when the tests left anything in it: every test process
# must remove its scratch directory, and every tmux server its socket.
# With FINCALC_KEEP_TEST_FILES set the files stay and their place is printed.
# Usage: scripts/check_leftovers.sh COMMAND [ARGUMENTS...]
set -uo pipefail
area=$(mktemp -d "${TMPDIR:-/tmp}/fincalc-tests-XXXXXX") || exit 1
echo "test files: $area (before: $(ls -A "$area" | wc -l) entries)"
TMPDIR=$area TMUX_TMPDIR=$area "$@"
status=$?
if [[ -n "${FINCALC_KEEP_TEST_FILES:-}" ]]; then
  echo "test files kept in $area"
  exit "$status"
fi
left=$(cd "$area" && find . -mindepth 1 | sort)
if [[ -n "$left" ]]; then
  echo "the tests left these behind in $area:"
  echo "$left" | sed 's/^/  /'
  [[ $status -ne 0 ]] || status=1
else
  echo "test files: nothing left"
fi
chmod -R u+rwx "$area" 2>/dev/null
rm -rf "$area"
exit "$status"
