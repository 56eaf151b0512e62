#!/usr/bin/env bash
# Makes sure the Debian packages fincalc needs are installed: installs what is
# missing when it can (as root, or with sudo that needs no password), and
# otherwise says exactly what to install. Usage: scripts/deps.sh build|test|fuzz
set -euo pipefail
need=(cmake g++ ninja-build libncurses-dev)
if [ "${1:-build}" = test ]; then
  need+=(googletest libgtest-dev libbenchmark-dev tmux groff-base dpkg-dev file)
fi
if [ "${1:-build}" = fuzz ]; then
  need+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${need[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Only a user who can install is told that the packages are being installed;
# anyone else is told at once what to run.
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "fincalc: these Debian packages are missing: ${missing[*]}" >&2
  echo "fincalc: install them as root (or with sudo), then run this again:" >&2
  echo "  sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "fincalc: installing missing packages: ${missing[*]}" >&2
if "${as_root[@]}" apt-get update -qq &&
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
  exit 0
fi
echo "fincalc: could not install them; please run:" >&2
echo "  sudo apt-get update && sudo apt-get install ${missing[*]}" >&2
exit 1
