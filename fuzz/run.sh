#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the whole-program fuzzer
# for SECONDS (default 60) from the seed corpus, with the key-word dictionary.
# A failing input is written to fuzz/findings/; once its fault is mended,
# move it to fuzz/regressions/ so that the app tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p fuzz/findings
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(( $(nproc) > 1 ? 2 : 1 ))
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build-fuzz/fuzz/app_fuzz -dict=fuzz/app_fuzz.dict -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -artifact_prefix=fuzz/findings/ -print_final_stats=1 -fork="$jobs" -ignore_crashes=0 \
  "$work" fuzz/seeds fuzz/regressions 2>&1 | grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)|NEW_FUNC' || true
if compgen -G 'fuzz/findings/*' >/dev/null; then
  echo "fuzz: the fuzzer found failing inputs in fuzz/findings/" >&2
  exit 1
fi
