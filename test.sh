#!/usr/bin/env bash
# Builds fincalc with its tests and benchmarks (the dev preset of
# CMakePresets.json, warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
cmake --preset dev >/dev/null
cmake --build --preset dev
# The tests run with a temporary directory of their own, which must be empty afterwards.
scripts/check_leftovers.sh ctest --preset dev -j "$(nproc)"
