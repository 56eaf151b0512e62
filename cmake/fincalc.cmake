# Language standard, warnings and sanitizers for every fincalc target
# (warnings are errors with FINCALC_WERROR).
function(fincalc_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(FINCALC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(FINCALC_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# The stricter warnings of the program's own sources (src/): every implicit
# conversion that can change a value or its sign is written out.
function(fincalc_source_warnings target)
  target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion)
endfunction()

# A layer: every .cpp below DIR (main.cpp excepted) in one static library,
# linked to the layers it stands on. The layer, its folder and those layers
# are recorded for the include check (fincalc_include_check).
function(fincalc_layer name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/src/host/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  fincalc_options(${name})
  fincalc_source_warnings(${name})
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  string(REPLACE ";" "," below "${ARGN}")
  set_property(GLOBAL APPEND PROPERTY FINCALC_LAYER_RULES "${name}|${dir}|${below}")
endfunction()

# The worksheets layer: the framework on the layers given, and each worksheet
# group (tvm, analysis, personal, utility) on the framework alone, so that no
# group reaches into another. PREFIXworksheets links all five.
function(fincalc_worksheets prefix)
  fincalc_layer(${prefix}worksheets_framework src/worksheets/framework ${ARGN})
  set(groups)
  foreach(group tvm analysis personal utility)
    fincalc_layer(${prefix}worksheets_${group} src/worksheets/${group} ${prefix}worksheets_framework)
    list(APPEND groups ${prefix}worksheets_${group})
  endforeach()
  add_library(${prefix}worksheets INTERFACE)
  target_link_libraries(${prefix}worksheets INTERFACE ${groups})
  string(REPLACE ";" "," below "${groups}")
  set_property(GLOBAL APPEND PROPERTY FINCALC_LAYER_RULES "${prefix}worksheets||${below}")
endfunction()

# The layers and what each stands on, declared here once: every build of
# them (the program's, the counting copies of the tests, the benchmarks'
# copies) is this graph with its names prefixed, up to the app or the host.
# PREFIXlayers in the caller lists the libraries made (the worksheets' link
# library left out), so that a caller can give them all the same flags.
# The host is the one layer that reaches files, processes and the terminal.
function(fincalc_layers prefix up_to)
  set(p ${prefix})
  fincalc_layer(${p}numeric    src/numeric)
  fincalc_layer(${p}platform   src/platform)
  fincalc_layer(${p}shell      src/shell       ${p}platform ${p}numeric)
  fincalc_layer(${p}calculator src/calculator  ${p}shell ${p}numeric)
  fincalc_worksheets("${p}" ${p}calculator ${p}shell ${p}numeric)
  set(made numeric platform shell calculator worksheets_framework worksheets_tvm worksheets_analysis
           worksheets_personal worksheets_utility)
  if(up_to STREQUAL "app" OR up_to STREQUAL "host")
    fincalc_layer(${p}app src/app ${p}worksheets ${p}calculator ${p}shell)
    list(APPEND made app)
  endif()
  if(up_to STREQUAL "host")
    fincalc_layer(${p}host src/host ${p}platform ${p}app)
    list(APPEND made host)
    set_property(GLOBAL APPEND PROPERTY FINCALC_OUTSIDE_LAYERS ${p}host)
  endif()
  list(TRANSFORM made PREPEND "${p}")
  set(${prefix}layers ${made} PARENT_SCOPE)
endfunction()

# Fails the build when a file under src/ includes a header of a library that
# its own library does not stand on (directly or through the libraries
# below): the link order alone misses a header whose code is all inline.
# A file of a library below the host may not include the system headers
# that reach files, processes or the terminal either.
# Checks the layers recorded so far; runs again whenever a source changes.
function(fincalc_include_check)
  get_property(rules GLOBAL PROPERTY FINCALC_LAYER_RULES)
  # One line a library: name|folder|libraries below, comma-separated (no
  # folder for a library that only links others).
  string(REPLACE ";" "\n" rules_text "${rules}")
  set(rules_file ${CMAKE_BINARY_DIR}/include_rules.txt)
  file(WRITE ${rules_file}.new "${rules_text}\n")
  configure_file(${rules_file}.new ${rules_file} COPYONLY)
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp)
  set(script ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake)
  get_property(outside GLOBAL PROPERTY FINCALC_OUTSIDE_LAYERS)
  string(REPLACE ";" "," outside "${outside}")
  add_custom_command(OUTPUT include_check.stamp
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules_file} -DROOT=${CMAKE_SOURCE_DIR} -DOUTSIDE=${outside} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch include_check.stamp
    DEPENDS ${checked} ${rules_file} ${script}
    COMMENT "Checking that every include points down the layers")
  add_custom_target(include_check ALL DEPENDS include_check.stamp)
endfunction()
