#!/usr/bin/env bash
# Installation checks, run by CTest: install_test.sh CHECK BUILD_DIR SOURCE_DIR
#   install  cmake --install into a temporary prefix puts the program and its page in place
#   deb      cpack makes a .deb holding both, depending on libncursesw6, that dpkg
#            installs into and removes from an empty root
#   page     the page renders without warnings, and it, --help and the README name
#            the same options
set -euo pipefail
check=$1 build=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

case $check in
install)
  cmake --install "$build" --prefix "$work/p" >/dev/null
  [ -x "$work/p/bin/fincalc" ] || fail "no bin/fincalc in the prefix"
  [ -f "$work/p/share/man/man1/fincalc.1.gz" ] || fail "no share/man/man1/fincalc.1.gz in the prefix"
  "$work/p/bin/fincalc" --version | grep -q '^fincalc ' || fail "the installed program does not run"
  gzip -dc "$work/p/share/man/man1/fincalc.1.gz" | cmp -s - "$src/doc/fincalc.1" || fail "the installed page is not doc/fincalc.1"
  # The completion scripts, each where its shell looks, as the program writes them.
  for c in bash:share/bash-completion/completions/fincalc zsh:share/zsh/vendor-completions/_fincalc \
           fish:share/fish/vendor_completions.d/fincalc.fish; do
    [ -f "$work/p/${c#*:}" ] || fail "no ${c#*:} in the prefix"
    "$work/p/bin/fincalc" --completion "${c%%:*}" | cmp -s - "$work/p/${c#*:}" || fail "${c#*:} is not what --completion ${c%%:*} writes"
  done
  ;;
deb)
  command -v dpkg-deb >/dev/null || fail "dpkg-deb is missing (scripts/deps.sh test installs it)"
  (cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(ls "$work"/out/*.deb)
  files=$(dpkg-deb -c "$deb")
  grep -q ' \./usr/bin/fincalc$' <<<"$files" || fail "the package lacks /usr/bin/fincalc: $files"
  grep -q ' \./usr/share/man/man1/fincalc\.1\.gz$' <<<"$files" || fail "the package lacks the page: $files"
  grep -q ' \./usr/share/bash-completion/completions/fincalc$' <<<"$files" || fail "the package lacks bash's completion: $files"
  grep -q ' \./usr/share/zsh/vendor-completions/_fincalc$' <<<"$files" || fail "the package lacks zsh's completion: $files"
  grep -q ' \./usr/share/fish/vendor_completions\.d/fincalc\.fish$' <<<"$files" || fail "the package lacks fish's completion: $files"
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libncursesw6' <<<"$depends" || fail "Depends lacks libncursesw6: $depends"
  # Install into and remove from an empty root: the files come and go with the package.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  : >"$root/var/lib/dpkg/status"
  dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -i "$deb" >/dev/null 2>&1 ||
    fail "dpkg -i failed"
  [ -x "$root/usr/bin/fincalc" ] && [ -f "$root/usr/share/man/man1/fincalc.1.gz" ] || fail "dpkg -i left files out"
  dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless -r fincalc >/dev/null 2>&1 ||
    fail "dpkg -r failed"
  left=$(find "$root/usr" -type f 2>/dev/null || true)
  [ -z "$left" ] || fail "dpkg -r left files behind: $left"
  ;;
page)
  page=$src/doc/fincalc.1
  warnings=$(LC_ALL=C.UTF-8 groff -t -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns: $warnings"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l warns: $warnings"
  fi
  # Every option of --help is in the page, and every option of the page in --help.
  "$build/fincalc" --help | grep -o -- '--[a-z0-9-]*' | sort -u >"$work/help"
  sed 's/\\-/-/g' "$page" | grep -o -- '--[a-z0-9-]*' | sort -u >"$work/page"
  diff "$work/help" "$work/page" >&2 || fail "--help (<) and the page (>) name different options"
  # The options the README gives fincalc (or run.sh, which passes them on) are the program's.
  grep -E 'fincalc|run\.sh' "$src/README.md" | grep -v 'cmake ' | grep -o -- '--[a-z][a-z0-9-]*' | sort -u |
    comm -23 - "$work/help" >"$work/readme"
  [ ! -s "$work/readme" ] || fail "the README names options fincalc lacks: $(cat "$work/readme")"
  # --help fits an 80-column terminal.
  wide=$("$build/fincalc" --help | awk 'length($0) > 80')
  [ -z "$wide" ] || fail "--help has lines wider than 80 columns: $wide"
  # The page's version is the program's.
  version=$("$build/fincalc" --version | sed 's/^fincalc //')
  grep -q "^\.TH FINCALC 1 [^ ]* \"fincalc $version\"" "$page" || fail "the page is not of version $version"
  ;;
*) fail "unknown check $check" ;;
esac
