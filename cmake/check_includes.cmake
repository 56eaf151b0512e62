# cmake -DRULES=FILE -DROOT=DIR [-DOUTSIDE=LIBS] -P check_includes.cmake
#
# Checks every #include of the .h and .cpp files under ROOT/src against the
# libraries of RULES (one line a library: name|folder|libraries below,
# comma-separated; folders relative to ROOT, empty for a library that only
# links others). A file belongs to the library of the longest folder that
# holds it; it may include headers of its own library and of every library
# below it, directly or through others, whether it writes the header's name
# in quotes or in angle brackets. A quoted include must name a file under
# src/. The system headers that reach files, processes or the terminal
# (<fstream>, <cstdio>, <unistd.h>, <curses.h>, <sys/...> and the like) are
# for the libraries of OUTSIDE (comma-separated) alone. Anything else, or a
# file in no library, fails with one line each.

cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

file(STRINGS "${RULES}" rule_lines)
set(names)
foreach(line IN LISTS rule_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields n)
  if(n LESS 2)
    continue()
  endif()
  list(GET fields 0 name)
  list(GET fields 1 dir)
  set(below "")
  if(n GREATER 2)
    list(GET fields 2 below)
    string(REPLACE "," ";" below "${below}")
  endif()
  list(APPEND names ${name})
  set(dir_${name} "${dir}")
  set(below_${name} "${below}")
endforeach()

# Everything each library stands on, through the libraries below it.
foreach(name IN LISTS names)
  set(reach ${below_${name}})
  set(todo ${reach})
  while(todo)
    list(POP_FRONT todo next)
    foreach(b IN LISTS below_${next})
      if(NOT b IN_LIST reach)
        list(APPEND reach ${b})
        list(APPEND todo ${b})
      endif()
    endforeach()
  endwhile()
  set(reach_${name} ${reach})
endforeach()

# The library of the file at path (relative to ROOT), or "" for none.
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(name IN LISTS names)
    if(dir_${name} STREQUAL "")
      continue()
    endif()
    set(prefix "${dir_${name}}/")
    string(LENGTH "${prefix}" length)
    string(FIND "${path}" "${prefix}" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${name})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

string(REPLACE "," ";" outside "${OUTSIDE}")
# The headers below which the application would touch the world: files and
# streams on them, processes and signals, the terminal.
set(outside_headers fstream iostream cstdio stdio.h filesystem unistd.h fcntl.h poll.h termios.h signal.h csignal
    dirent.h spawn.h pty.h curses.h ncurses.h)
set(outside_folders sys ncursesw)

set(faults "")
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
list(SORT files)
if(NOT files OR NOT names)
  message(FATAL_ERROR "include check: no sources under ${ROOT}/src, or no libraries in ${RULES}")
endif()
foreach(file IN LISTS files)
  owner_of("${file}" own)
  if(own STREQUAL "")
    string(APPEND faults "${file}: belongs to no library\n")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*\"" quoted "${line}")
    if(NOT EXISTS "${ROOT}/src/${header}")
      if(quoted)
        string(APPEND faults "${file}: includes \"${header}\", which is no file under src/\n")
        continue()
      endif()
      # A system header: the ones that reach outside only where that is allowed.
      string(REGEX REPLACE "/.*" "" folder "${header}")
      if(own IN_LIST outside OR (NOT header IN_LIST outside_headers AND NOT (header MATCHES "/" AND folder IN_LIST outside_folders)))
        continue()
      endif()
      string(REPLACE ";" ", " allowed "${outside}")
      string(APPEND faults "${file}: ${own} includes <${header}>, which reaches files, processes or the terminal; only ${allowed} may\n")
      continue()
    endif()
    owner_of("src/${header}" theirs)
    if(theirs STREQUAL own OR theirs IN_LIST reach_${own})
      continue()
    endif()
    set(allowed ${own} ${reach_${own}})
    string(REPLACE ";" ", " allowed "${allowed}")
    if(quoted)
      string(APPEND faults "${file}: ${own} includes \"${header}\" of ${theirs}; it may include only ${allowed}\n")
    else()
      string(APPEND faults "${file}: ${own} includes <${header}> of ${theirs}; it may include only ${allowed}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(NOTICE "Includes that point up or across the layers (cmake/fincalc.cmake says which library stands on which):\n${faults}")
  message(FATAL_ERROR "include check failed")
endif()
