#!/usr/bin/env bash
# Builds fincalc and runs it in this terminal. Arguments go to fincalc.
# A build with nothing to do says nothing, so the screen comes up at once;
# a build that compiles or fails shows its output.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release 2>&1 |
  sed -u -E '/^\[0\/[0-9]+\] Re-checking globbed directories\.\.\.$/d; /^ninja: no work to do\.$/d'
exec build/fincalc "$@"
