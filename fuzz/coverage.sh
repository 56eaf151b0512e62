#!/usr/bin/env bash
# Line coverage of src/ by a fuzz corpus: builds the whole-program fuzzer
# with clang's source coverage, runs every input of the given corpus
# folders once (default: the seeds and the regressions), and prints the
# summary of llvm-cov for src/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz
cmake -S . -B build-coverage -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFINCALC_FUZZ=ON -DFINCALC_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build build-coverage --target app_fuzz
[ $# -gt 0 ] || set -- fuzz/seeds fuzz/regressions
rm -f build-coverage/*.profraw
LLVM_PROFILE_FILE="$PWD/build-coverage/app-%p.profraw" ASAN_OPTIONS=detect_leaks=0 \
  build-coverage/fuzz/app_fuzz -runs=0 "$@" >/dev/null 2>&1
llvm-profdata merge -sparse build-coverage/*.profraw -o build-coverage/app.profdata
llvm-cov report build-coverage/fuzz/app_fuzz -instr-profile=build-coverage/app.profdata src/ | sed -n '1p;$p'
