# The tree-sitter runtime and grammars, built from the packages that
# scripts/fetch-grammars put in the cache (pinned in scripts/grammars.lock),
# as one static library, brindle_grammars, with the highlight queries
# compiled in. Sets BRINDLE_SYNTAX_BUILT when it is there.
#
# The third-party C is compiled with its own flags: C11, -O1 (the grammars'
# parse tables are large; -O1 keeps three builds of them fast), no warnings,
# and no sanitizer instrumentation (the sanitizer builds still link it).

set(BRINDLE_GRAMMAR_CACHE "" CACHE PATH
  "Folder of the fetched npm packages (empty: \${XDG_CACHE_HOME:-\$HOME/.cache}/brindlepad/npm)")
set(grammar_cache "${BRINDLE_GRAMMAR_CACHE}")
if(grammar_cache STREQUAL "")
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(grammar_cache "$ENV{XDG_CACHE_HOME}/brindlepad/npm")
  else()
    set(grammar_cache "$ENV{HOME}/.cache/brindlepad/npm")
  endif()
endif()

# The pinned packages' folders, by name.
set(lock "${CMAKE_SOURCE_DIR}/scripts/grammars.lock")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lock}")
file(STRINGS "${lock}" lock_lines REGEX "^[^#]")
set(missing "")
foreach(line ${lock_lines})
  string(REGEX MATCH "^([^ ]+) ([^ ]+)" _ "${line}")
  set(name "${CMAKE_MATCH_1}")
  string(REPLACE "/" "+" folder "${name}@${CMAKE_MATCH_2}")
  set(pkg_${name} "${grammar_cache}/${folder}")
  if(NOT EXISTS "${grammar_cache}/${folder}/.integrity")
    list(APPEND missing "${name}")
  endif()
endforeach()

set(BRINDLE_SYNTAX_BUILT OFF)
if(missing)
  message(STATUS "Syntax colour left out: ${missing} not in ${grammar_cache} (scripts/fetch-grammars fetches them)")
  return()
endif()
set(BRINDLE_SYNTAX_BUILT ON)

enable_language(C)

# Each grammar: its name in the editor, its package, the folder of its
# src/ and queries/ in the package, and whether it has an external scanner.
set(grammars
  "c|tree-sitter-c|."
  "cpp|tree-sitter-cpp|."
  "python|tree-sitter-python|."
  "bash|tree-sitter-bash|."
  "json|tree-sitter-json|."
  "markdown|@tree-sitter-grammars/tree-sitter-markdown|tree-sitter-markdown"
  "make|tree-sitter-make|."
  "yaml|@tree-sitter-grammars/tree-sitter-yaml|."
  "javascript|tree-sitter-javascript|."
  "rust|tree-sitter-rust|."
  "go|tree-sitter-go|.")

set(runtime "${pkg_tree-sitter}/vendor/tree-sitter/lib")
set(sources "${runtime}/src/lib.c")
set(queries_c "${CMAKE_BINARY_DIR}/grammars/highlights.c")
set(queries_text "/* The grammars' highlight queries, from their packages. */\n")
foreach(g ${grammars})
  string(REPLACE "|" ";" g "${g}")
  list(GET g 0 lang)
  list(GET g 1 pkg)
  list(GET g 2 sub)
  set(dir "${pkg_${pkg}}/${sub}")
  list(APPEND sources "${dir}/src/parser.c")
  if(EXISTS "${dir}/src/scanner.c")
    list(APPEND sources "${dir}/src/scanner.c")
  endif()
  file(READ "${dir}/queries/highlights.scm" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND queries_text "const char brindle_highlights_${lang}[] = {${hex}0};\n")
endforeach()
file(CONFIGURE OUTPUT "${queries_c}" CONTENT "${queries_text}" @ONLY)
list(APPEND sources "${queries_c}")

add_library(brindle_grammars STATIC ${sources})
set_target_properties(brindle_grammars PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF
  BRINDLE_THIRD_PARTY ON)
# Its own options in place of the project's warnings and sanitizers.
set_property(TARGET brindle_grammars PROPERTY COMPILE_OPTIONS -w -O1)
# As the runtime's own build defines them (le16toh and the like).
target_compile_definitions(brindle_grammars PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
target_include_directories(brindle_grammars PRIVATE "${runtime}/src")
# The runtime is the parse loop itself: optimised further (it is small).
set_source_files_properties("${runtime}/src/lib.c" PROPERTIES COMPILE_OPTIONS -O2)
target_include_directories(brindle_grammars SYSTEM PUBLIC "${runtime}/include")
