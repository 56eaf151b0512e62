#!/usr/bin/env bash
# The options and exit statuses of the code against the documents, run by
# CTest: docs_test.sh CHECK BUILD_DIR SOURCE_DIR
#   options      every option the command line takes (src/host/command_line.cpp)
#                is in --help, in the manual page's OPTIONS and in README.md;
#                every option of the subcommands (src/host/*command*.cpp) is in
#                --help, in the page's SOLVE AND TABLE and in README.md
#   exit_status  every exit status the program returns (src/host/main.cpp,
#                headless_host.cpp and the subcommands' files) has its row in
#                the page's EXIT STATUS and in the "Exit status:" paragraph of
#                --help
# A failure names what is missing and where to add it.
set -euo pipefail
check=$1 build=$2 src=$3
page=$src/doc/fincalc.1
readme=$src/README.md
help=$("$build/fincalc" --help)
missing=0
lack() { echo "MISSING: $*" >&2; missing=1; }

# The page's section NAME (quoted or not), with \- read as -.
section() { sed 's/\\-/-/g' "$page" | sed -n "/^\.SH \"\\{0,1\\}$1\"\\{0,1\\}\$/,/^\.SH /p" | sed '$d'; }
# Whether the text on standard input names option $1 as a word of its own.
names() { grep -qE -- "(^|[^a-z0-9-])$1(\$|[^a-z0-9-])"; }
# The options a source file compares its arguments with.
options_of() { grep -hoE -- '"(-h|--[a-z][a-z0-9-]*)' "$@" | tr -d '"' | sort -u; }

case $check in
options)
  program_source=$src/src/host/command_line.cpp
  mapfile -t command_sources < <(ls "$src"/src/host/*command*.cpp | grep -v '/command_line\.cpp$')
  options=$(section OPTIONS)
  solve=$(section 'SOLVE AND TABLE')
  for o in $(options_of "$program_source"); do
    names "$o" <<<"$help" ||
      lack "$o (taken in src/host/command_line.cpp) is not in --help: add a line for it to the option list of usage_text() in src/host/command_line.cpp"
    names "$o" <<<"$options" ||
      lack "$o is not in the manual's OPTIONS: add a .TP entry for it (.B or .BI \\-\\-NAME, then what it does) under .SH OPTIONS in doc/fincalc.1"
    names "$o" <"$readme" ||
      lack "$o is not in README.md: name it where the README says what it does (the \"Other options\" list for an option of the program)"
  done
  for o in $(options_of "${command_sources[@]}"); do
    names "$o" <<<"$help" ||
      lack "$o (taken by fincalc solve or table, ${command_sources[*]#$src/}) is not in --help: add it to the solve and table options of usage_text() in src/host/command_line.cpp"
    names "$o" <<<"$solve" ||
      lack "$o (of fincalc solve or table) is not in the manual: say what it does under .SH \"SOLVE AND TABLE\" in doc/fincalc.1"
    names "$o" <"$readme" ||
      lack "$o (of fincalc solve or table) is not in README.md: name it in the section \"From scripts: fincalc solve and fincalc table\""
  done
  ;;
exit_status)
  mapfile -t sources < <(ls "$src"/src/host/main.cpp "$src"/src/host/headless_host.cpp "$src"/src/host/*command*.cpp |
    grep -v '/command_line\.cpp$')
  statuses=$(grep -hoE 'return [0-9]+;' "${sources[@]}" | grep -oE '[0-9]+' | sort -nu)
  grep -qE '128 \+' "${sources[@]}" "$src"/src/host/terminal_host.cpp && statuses="$statuses 128"
  rows=$(section 'EXIT STATUS' | sed -n '/^\.TP/{n;p}' | sed -nE 's/^\.B ([0-9]+).*/\1/p')
  paragraph=$(sed -n '/^Exit status:/,$p' <<<"$help")
  [ -n "$paragraph" ] || lack "--help has no paragraph that begins \"Exit status:\" (usage_text() in src/host/command_line.cpp)"
  for s in $statuses; do
    where=$(grep -lE "return $s;|$s \+" "${sources[@]}" "$src"/src/host/terminal_host.cpp | sed "s|^$src/||" | tr '\n' ' ')
    grep -qx "$s" <<<"$rows" ||
      lack "exit status $s (returned in ${where% }) has no row in the manual: add .TP, .B $s and when it is given under .SH \"EXIT STATUS\" in doc/fincalc.1"
    grep -qE "(^|[^0-9])$s([^0-9]|\$)" <<<"$paragraph" ||
      lack "exit status $s is not in --help: say when it is given in the \"Exit status:\" paragraph of usage_text() in src/host/command_line.cpp"
  done
  ;;
*) echo "unknown check $check" >&2; exit 2 ;;
esac
exit $missing
