#!/usr/bin/env bash
# Builds fincalc and runs it in this terminal. Arguments go to fincalc.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DFINCALC_TESTS=OFF >/dev/null
cmake --build build --target fincalc
exec build/fincalc "$@"
