#!/usr/bin/env bash
# The set-up scripts' output, run by CTest: setup_test.sh CHECK SOURCE_DIR
#   run_sh   ./run.sh on a built tree says nothing before the program starts;
#            a build that compiles or fails shows its output
#   deps_sh  scripts/deps.sh, for a user who can neither be root nor use sudo
#            without a password, says at once what to run (apt-get update
#            included) and does not say that it installs
# Both run the scripts from a scratch copy with stand-ins for cmake, dpkg-query,
# id and sudo first on PATH, so nothing is built or installed.
set -euo pipefail
check=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts" "$work/tree/build" "$work/bin"
cp "$src/run.sh" "$work/tree/"
cp "$src/scripts/deps.sh" "$work/tree/scripts/"
# The program: says that it started, with its arguments.
printf '#!/bin/sh\necho "fincalc started: $*"\n' >"$work/tree/build/fincalc"
# cmake: configuring prints what CMake prints; building prints what ninja
# prints for $FAKE_BUILD: none (a built tree), work, or fail.
cat >"$work/bin/cmake" <<'FAKE'
#!/bin/sh
case "$1" in
--preset) echo "-- Configuring done"; echo "-- Build files have been written to: build" ;;
--build)
  echo "[0/2] Re-checking globbed directories..."
  case "$FAKE_BUILD" in
  none) echo "ninja: no work to do." ;;
  work) echo "[1/2] Building CXX object CMakeFiles/fincalc.dir/src/host/main.cpp.o"
        echo "[2/2] Linking CXX executable fincalc" ;;
  fail) echo "[1/2] Building CXX object CMakeFiles/fincalc.dir/src/host/main.cpp.o"
        echo "main.cpp:1:1: error: expected declaration" >&2
        echo "ninja: build stopped: subcommand failed." ; exit 1 ;;
  esac ;;
esac
FAKE
chmod +x "$work/bin/cmake" "$work/tree/build/fincalc"

case $check in
run_sh)
  # Every package is installed.
  printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
  chmod +x "$work/bin/dpkg-query"
  out=$(FAKE_BUILD=none PATH="$work/bin:$PATH" "$work/tree/run.sh" --mono 2>&1)
  [ "$out" = "fincalc started: --mono" ] || fail "a run.sh with nothing to build printed more than the program: $out"
  out=$(FAKE_BUILD=work PATH="$work/bin:$PATH" "$work/tree/run.sh" 2>&1)
  grep -q 'Linking CXX executable fincalc' <<<"$out" || fail "a run.sh that builds hid the build: $out"
  if grep -q 'Re-checking globbed' <<<"$out"; then fail "run.sh showed the glob check: $out"; fi
  [ "$(tail -n 1 <<<"$out")" = "fincalc started: " ] || fail "run.sh did not start the program after its build: $out"
  status=0
  out=$(FAKE_BUILD=fail PATH="$work/bin:$PATH" "$work/tree/run.sh" 2>&1) || status=$?
  [ "$status" != 0 ] || fail "a failed build left run.sh with status 0"
  grep -q 'error: expected declaration' <<<"$out" || fail "a failed build's error was not shown: $out"
  if grep -q 'fincalc started' <<<"$out"; then fail "run.sh started the program after a failed build: $out"; fi
  ;;
deps_sh)
  # Nothing installed, an ordinary user, sudo that wants a password.
  printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
  printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
  printf '#!/bin/sh\necho "sudo: a password is required" >&2\nexit 1\n' >"$work/bin/sudo"
  printf '#!/bin/sh\necho "apt-get ran" >&2\nexit 100\n' >"$work/bin/apt-get"
  chmod +x "$work/bin/dpkg-query" "$work/bin/id" "$work/bin/sudo" "$work/bin/apt-get"
  status=0
  out=$(PATH="$work/bin:$PATH" "$work/tree/scripts/deps.sh" test 2>&1) || status=$?
  [ "$status" = 1 ] || fail "deps.sh ended with status $status, not 1: $out"
  if grep -q 'installing' <<<"$out"; then fail "deps.sh said it installs without the means to: $out"; fi
  if grep -q 'apt-get ran' <<<"$out"; then fail "deps.sh ran apt-get without the means to: $out"; fi
  grep -qx '  sudo apt-get update && sudo apt-get install cmake g++ ninja-build libncurses-dev .*' <<<"$out" ||
    fail "deps.sh did not give the line to run, apt-get update first: $out"
  grep -q 'libgtest-dev' <<<"$out" || fail "deps.sh test did not name the test packages: $out"
  ;;
*) fail "unknown check $check" ;;
esac
