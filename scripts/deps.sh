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
echo "fincalc: installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" && exit 0
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" && exit 0
fi
echo "fincalc: could not install them; please run:" >&2
echo "  sudo apt-get install ${missing[*]}" >&2
exit 1
