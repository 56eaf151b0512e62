#!/usr/bin/env bash
# Builds fincalc and runs it in this terminal. Arguments go to fincalc.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release
exec build/fincalc "$@"
