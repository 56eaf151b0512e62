#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs all four for SECONDS in all
# (default 60): half of it the whole program from the main menu (app_fuzz,
# from fuzz/seeds and fuzz/regressions, with the key-word dictionary), and a
# sixth each the key-script reader, the state-file reader (from
# fuzz/state_seeds) and text to number. A failing input is written to
# fuzz/findings/ under its target's name; once its fault is mended, move an
# app_fuzz input to fuzz/regressions/, which the app tests replay, and make
# the others a case in their reader's tests.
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
small=$(( seconds / 6 > 0 ? seconds / 6 : 1 ))
app=$(( seconds - 3 * small > 0 ? seconds - 3 * small : 1 ))

# fuzz TARGET SECONDS [libFuzzer options and corpus folders]: a fresh working
# corpus per target, first of the folders so that new inputs go there and
# not into the seeds, and so that no target's inputs seed another's. Only the
# whole-program fuzzer, whose inputs are slow, runs in two processes.
fuzz() {
  local target=$1 time=$2
  shift 2
  mkdir -p "$work/$target"
  echo "fuzz: $target for ${time} s" >&2
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/$target" -max_total_time="$time" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/findings/$target-" -print_final_stats=1 \
    "$work/$target" "$@" 2>&1 | grep -vE '^#[0-9]+.*(NEW|REDUCE|pulse)|NEW_FUNC' || true
}
fuzz app_fuzz "$app" -fork="$jobs" -ignore_crashes=0 -dict=fuzz/app_fuzz.dict fuzz/seeds fuzz/regressions
fuzz key_script_fuzz "$small" -dict=fuzz/app_fuzz.dict fuzz/seeds
fuzz state_file_fuzz "$small" -max_len=4096 fuzz/state_seeds
fuzz text_to_number_fuzz "$small" -max_len=64
if compgen -G 'fuzz/findings/*' >/dev/null; then
  echo "fuzz: the fuzzer found failing inputs in fuzz/findings/" >&2
  exit 1
fi
