# Build stamps: hands a program the facts of its build when it links.
#
#   orchard_build_stamps(<target> LABEL <label> [STAMPS <stamp> <text> ...])
#
# Generates, at configure time, a source file with the stamps this build
# supplies to the executable <target>, adds it to <target> and links
# orchard_build. A stamp that is not supplied stays empty in the program until
# build::InitPackage gives it its default.
#
# Supplied by default:
#   _BUILD_TARGET     <label>, e.g. "//tools/varnlet:varnlet"
#   _BUILD_TIMESTAMP  seconds since the epoch: SOURCE_DATE_EPOCH from the
#                     environment when set (reproducible builds), otherwise
#                     the time of configuring
#   _BUILD_TOOL       "cmake <version> <generator>", e.g. "cmake 3.25.1 ninja"
#   _BUILD_COMPILER   compiler id and version, e.g. "GNU 12.2.0"
# Nothing that names the builder's user, host or directory is supplied unless
# the builder asks: the cache variable ORCHARD<stamp> (ORCHARD_BUILD_INFO,
# ORCHARD_BUILD_CHANGELIST, ORCHARD_CAIRN_USER, ORCHARD_VERIFIABLE, ...)
# supplies that stamp to every stamped program, replacing a default above;
# empty means not supplied. _BUILD_TARGET comes only from LABEL. STAMPS pairs
# win over both, for this target alone; an empty text there supplies nothing.
#
# Safe to include from any folder, and more than once: what the function
# needs lives in global properties.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/orchard_generated_source.cmake)

# The stamps' link names, read from the list the C++ code reads too:
# orchard/base/build/stamps.inc in the source tree, or its copy installed
# beside this file as orchard_build_stamps.inc.
set(_list "${CMAKE_CURRENT_LIST_DIR}/orchard_build_stamps.inc")
if(NOT EXISTS "${_list}")
  set(_list "${CMAKE_CURRENT_LIST_DIR}/../orchard/base/build/stamps.inc")
endif()
file(STRINGS "${_list}" _entries REGEX "^ORCHARD_BUILD_STAMP_ENTRY\\(")
set(_names "")
foreach(_entry IN LISTS _entries)
  if(NOT _entry MATCHES "^ORCHARD_BUILD_STAMP_ENTRY\\([a-z_]+, (_[A-Z_]+), ")
    message(FATAL_ERROR "${_list}: not a stamp entry: ${_entry}")
  endif()
  list(APPEND _names "${CMAKE_MATCH_1}")
endforeach()
if(NOT _names)
  message(FATAL_ERROR "${_list}: no stamps")
endif()
set_property(GLOBAL PROPERTY ORCHARD_BUILD_STAMP_NAMES ${_names})

foreach(_stamp IN LISTS _names)
  if(NOT _stamp STREQUAL "_BUILD_TARGET")
    set(ORCHARD${_stamp} "" CACHE STRING
        "Build stamp ${_stamp} for every stamped program (empty: not supplied)")
  endif()
endforeach()

# One build time for every program of this configuration.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be whole seconds since the epoch, "
                        "not \"$ENV{SOURCE_DATE_EPOCH}\"")
  endif()
  set(_time "$ENV{SOURCE_DATE_EPOCH}")
else()
  string(TIMESTAMP _time "%s" UTC)
endif()
set_property(GLOBAL PROPERTY ORCHARD_BUILD_STAMP_TIME "${_time}")

# Sets `out` to `text` as the inside of a C++ string literal: printable ASCII
# as it is, every other byte as an octal escape, and so are the quote, the
# backslash and the question mark (which could start a trigraph).
function(_orchard_cxx_string_body out text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" length)
  set(body "")
  if(length GREATER 0)
    math(EXPR last "${length} - 2")
    foreach(i RANGE 0 ${last} 2)
      string(SUBSTRING "${hex}" ${i} 2 pair)
      math(EXPR code "0x${pair}")
      if(code GREATER_EQUAL 32 AND code LESS_EQUAL 126 AND NOT code EQUAL 34 AND NOT code EQUAL 92
         AND NOT code EQUAL 63)
        string(ASCII ${code} char)
        string(APPEND body "${char}")
      else()
        math(EXPR d1 "${code} / 64")
        math(EXPR d2 "(${code} / 8) % 8")
        math(EXPR d3 "${code} % 8")
        string(APPEND body "\\${d1}${d2}${d3}")
      endif()
    endforeach()
  endif()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

function(orchard_build_stamps target)
  # PARSE_ARGV keeps empty texts, which say "supply nothing".
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LABEL" "STAMPS")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orchard_build_stamps: no target ${target}")
  endif()
  if("${ARG_LABEL}" STREQUAL "")
    message(FATAL_ERROR "orchard_build_stamps(${target}): LABEL is required")
  endif()

  get_property(names GLOBAL PROPERTY ORCHARD_BUILD_STAMP_NAMES)
  get_property(time GLOBAL PROPERTY ORCHARD_BUILD_STAMP_TIME)

  # What this build supplies by default, then what the builder asked for.
  string(TOLOWER "${CMAKE_GENERATOR}" generator)
  set(value_BUILD_TARGET "${ARG_LABEL}")
  set(value_BUILD_TIMESTAMP "${time}")
  set(value_BUILD_TOOL "cmake ${CMAKE_VERSION} ${generator}")
  set(value_BUILD_COMPILER "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
  foreach(stamp IN LISTS names)
    if(NOT stamp STREQUAL "_BUILD_TARGET" AND NOT "${ORCHARD${stamp}}" STREQUAL "")
      set(value${stamp} "${ORCHARD${stamp}}")
    endif()
  endforeach()
  list(LENGTH ARG_STAMPS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "orchard_build_stamps(${target}): STAMPS takes pairs of stamp and text")
  endif()
  while(count GREATER 0)
    list(POP_FRONT ARG_STAMPS stamp text)
    math(EXPR count "${count} - 2")
    if(NOT stamp IN_LIST names)
      message(FATAL_ERROR "orchard_build_stamps(${target}): no stamp named ${stamp}")
    endif()
    set(value${stamp} "${text}")
  endwhile()

  set(source "// Generated by orchard_build_stamps (cmake/build_stamps.cmake); configuring\n")
  string(APPEND source "// the build writes it anew.\n")
  string(APPEND source "#include \"orchard/base/build/internal/linked.h\"\n\n")
  string(APPEND source "namespace orchard::base::build::internal {\n\n")
  foreach(stamp IN LISTS names)
    if(NOT "${value${stamp}}" STREQUAL "")
      _orchard_cxx_string_body(body "${value${stamp}}")
      # _BUILD_INFO is defined as kLinked_BUILD_INFO.
      set(name "kLinked${stamp}")
      string(APPEND source "extern const char* const ${name} = \"${body}\";\n")
    endif()
  endforeach()
  string(APPEND source "\n}  // namespace orchard::base::build::internal\n")

  _orchard_add_generated_source(${target} ${target}_build_stamps.cc "${source}" orchard::build)
endfunction()
