# Helpers that give every package the same shape: one folder, one library,
# tests beside the code. A source named here that does not exist stops the
# configure step with its name (CMake's own check), so nothing is left out
# quietly.

include(GNUInstallDirs)

set(ORCHARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wconversion
    -Wformat=2 -Wimplicit-fallthrough)

function(orchard_warnings target)
  target_compile_options(${target} PRIVATE ${ORCHARD_WARNINGS})
  if(ORCHARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The optimisation of test code (the tests and the test-only libraries) in
# an optimised build: the product code keeps the build type's (-O3 in
# Release), while the tests, whose bodies of assertion macros take most of
# a build's compile time at -O2 and -O3, compile in about three quarters of
# it at -O1. A debug build keeps -O0 for all. The clang, asan and tsan
# presets set -O0: release already compiles the tests at -O1, where gcc's
# flow warnings look at them, and under a sanitizer a test file compiles in
# about 60% of its -O1 time, while the product code the tests run keeps the
# preset's optimisation.
set(ORCHARD_TEST_CODE_OPTIMIZATION "-O1" CACHE STRING
    "Optimisation flag of the tests and test-only libraries in optimised builds")

function(_orchard_test_code_options target)
  target_compile_options(${target} PRIVATE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${ORCHARD_TEST_CODE_OPTIMIZATION}>)
endfunction()

# The pkg-config module name of a dependency named in DEPS or PRIVATE_DEPS
# (a target of this project maps to its own module).
function(_orchard_pkg_config_module out dep)
  if(dep MATCHES "^orchard_(.*)$")
    string(REPLACE "_" "-" module "orchard-${CMAKE_MATCH_1}")
  elseif(dep STREQUAL "PkgConfig::RE2")
    set(module re2)
  elseif(dep STREQUAL "PkgConfig::UTF8PROC")
    set(module libutf8proc)
  elseif(dep STREQUAL "fmt::fmt")
    set(module fmt)
  else()
    message(FATAL_ERROR "orchard_library: no pkg-config module known for ${dep}")
  endif()
  set(${out} ${module} PARENT_SCOPE)
endfunction()

# The link flags of a private dependency found through pkg-config
# (PkgConfig::RE2 -> the RE2_LDFLAGS that pkg_check_modules found), joined
# by blanks.
function(_orchard_pkg_config_link_flags out dep)
  string(REGEX REPLACE "^PkgConfig::" "" prefix "${dep}")
  if(prefix STREQUAL dep OR NOT DEFINED ${prefix}_LDFLAGS)
    message(FATAL_ERROR "orchard_library: no link flags known for the private dependency ${dep}")
  endif()
  list(JOIN ${prefix}_LDFLAGS " " flags)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

# The package of the library defined in the folder being read: the folder's
# path from the repository root (e.g. "orchard/base/toollog"), which its
# flag declarations record and its pkg-config module describes.
function(_orchard_package_path out)
  file(RELATIVE_PATH package ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${package} PARENT_SCOPE)
endfunction()

# _orchard_library_target(TARGET target PACKAGE path [TEST_CODE [TEST_ONLY]]
#                         [SRCS a.cc ...] [HDRS a.h ...] [DEPS target ...]
#                         [PRIVATE_DEPS target ...])
# What every package's library shares, whatever its layer: the static
# library `target` from SRCS, or of headers only when it has HDRS and no
# SRCS (an interface library, which builds nothing), with HDRS as its header
# set; linked with DEPS (passed on to its users) and PRIVATE_DEPS (only
# linked into their programs); requiring C++20 of its users; its headers
# included by their path from the repository root (in the tree and once
# installed); its flag declarations recording PACKAGE as their package;
# built with the warnings; and marked as test code with TEST_CODE (test
# support that never ships, TEST_ONLY, builds as the tests do).
function(_orchard_library_target)
  cmake_parse_arguments(ARG "TEST_CODE;TEST_ONLY" "TARGET;PACKAGE" "SRCS;HDRS;DEPS;PRIVATE_DEPS"
                        ${ARGN})
  set(target ${ARG_TARGET})
  if(NOT ARG_SRCS AND NOT ARG_HDRS)
    message(FATAL_ERROR "${target}: no sources")
  endif()
  if(ARG_SRCS)
    add_library(${target} STATIC ${ARG_SRCS})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(ARG_TEST_CODE)
    set_target_properties(${target} PROPERTIES ORCHARD_TEST_CODE TRUE)
  endif()
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  if(ARG_HDRS)
    target_sources(${target} ${scope} FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                   FILES ${ARG_HDRS})
  endif()
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    if(NOT ARG_SRCS)
      message(FATAL_ERROR "${target}: a library of headers only has no private dependencies")
    endif()
    # A static library's private dependencies reach its users as
    # $<LINK_ONLY:...>: linked into their programs, while nothing of the
    # dependency's compile settings (include folders, definitions) reaches
    # their compile lines.
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
  # The headers are C++20: every user compiles with C++20 or later (CMake
  # keeps a later standard that a user asks for).
  target_compile_features(${target} ${scope} cxx_std_20)
  if(ARG_SRCS)
    target_compile_definitions(${target} PRIVATE ORCHARD_PACKAGE="${ARG_PACKAGE}")
    orchard_warnings(${target})
    if(ARG_TEST_ONLY)
      _orchard_test_code_options(${target})
    endif()
  endif()
endfunction()

# Makes the static library `target` position-independent, and lets the
# compiler inline calls between its functions as it would without -fPIC
# (no program replaces them through another shared object).
function(_orchard_position_independent target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
endfunction()

# Sets `out` to the targets given, each orchard library among them named by
# its position-independent copy (orchard_x becomes orchard_x_pic).
function(_orchard_position_independent_names out)
  set(names "")
  foreach(dep IN LISTS ARGN)
    if(dep MATCHES "^orchard_")
      list(APPEND names ${dep}_pic)
    else()
      list(APPEND names ${dep})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# _orchard_position_independent_copy(TARGET orchard_<name> NAME name
#     PACKAGE path [TEST_CODE] [SRCS ...] [HDRS ...] [DEPS ...]
#     [PRIVATE_DEPS ...])
# The installed copy of the library TARGET, made from the same arguments:
# `TARGET_pic`, position-independent, its archive named as TARGET's (in a
# folder of its own) and exported as orchard::NAME, linked with the
# installed copies of the orchard libraries it depends on. Nothing of this
# build links it; it is compiled for installing, and left out of the
# compile commands that the lint reads.
function(_orchard_position_independent_copy)
  cmake_parse_arguments(ARG "TEST_CODE" "TARGET;NAME;PACKAGE" "SRCS;HDRS;DEPS;PRIVATE_DEPS"
                        ${ARGN})
  _orchard_position_independent_names(deps ${ARG_DEPS})
  _orchard_position_independent_names(private_deps ${ARG_PRIVATE_DEPS})
  set(test_code "")
  if(ARG_TEST_CODE)
    set(test_code TEST_CODE)
  endif()
  set(copy ${ARG_TARGET}_pic)
  _orchard_library_target(TARGET ${copy} PACKAGE ${ARG_PACKAGE} ${test_code}
    SRCS ${ARG_SRCS} HDRS ${ARG_HDRS} DEPS ${deps} PRIVATE_DEPS ${private_deps})
  set_target_properties(${copy} PROPERTIES EXPORT_NAME ${ARG_NAME}
    EXPORT_COMPILE_COMMANDS OFF)
  if(ARG_SRCS)
    set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${ARG_TARGET}
      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/position_independent)
    _orchard_position_independent(${copy})
  endif()
endfunction()

# orchard_library(NAME name [TESTONLY | TESTING] [SRCS a.cc ...] [HDRS a.h ...]
#                 [DEPS target ...] [PRIVATE_DEPS target ...])
# Creates the static library `orchard_<name>`, also known as
# `orchard::<name>`; with HDRS and no SRCS, a library of headers only. Its
# headers are included by their path from the repository root
# ("orchard/base/flag/flag.h"), in the tree and once installed. Declarations
# of flags in its files record the folder's path (e.g. "orchard/base/toollog")
# as their package. A library under orchard/ is installed with the headers
# named in HDRS (its public face), exported to the CMake package `orchard`
# and described by a pkg-config module `orchard-<name>` (underscores as
# dashes); its installs follow ORCHARD_INSTALL. The installed archive is
# position-independent (in a build of the tree's programs, a copy of the
# library that only the install takes). A TESTONLY library (test
# support of this tree) is neither installed nor exported, and builds as the
# tests do; a TESTING library is a testing component that is installed for
# the tests of tool authors. No product target may link either (see
# cmake/test_code_check.cmake).
function(orchard_library)
  cmake_parse_arguments(ARG "TESTONLY;TESTING" "NAME" "SRCS;HDRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target orchard_${ARG_NAME})
  _orchard_package_path(package)
  set(test_code "")
  if(ARG_TESTONLY)
    set(test_code TEST_CODE TEST_ONLY)
  elseif(ARG_TESTING)
    set(test_code TEST_CODE)
  endif()
  _orchard_library_target(TARGET ${target} PACKAGE ${package} ${test_code}
    SRCS ${ARG_SRCS} HDRS ${ARG_HDRS} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  add_library(orchard::${ARG_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_NAME})

  if(ARG_TESTONLY OR NOT package MATCHES "^orchard/")
    return()
  endif()
  # The libraries that users link are position-independent, so that a
  # shared library of theirs can take them in. The programs of this tree
  # link copies that are not: position-independent code reaches its
  # thread-local variables in more instructions, which the tool, whose
  # every output line reads the clock's, would pay for. So a build of the
  # programs compiles the installed libraries a second time
  # (_orchard_position_independent_copy); one without them (this tree as a
  # subproject) makes its only copy position-independent.
  set(installed ${target})
  if(PROJECT_IS_TOP_LEVEL AND ORCHARD_BUILD_TOOLS)
    if(NOT ORCHARD_INSTALL)
      return()
    endif()
    set(installed ${target}_pic)
    _orchard_position_independent_copy(TARGET ${target} NAME ${ARG_NAME} PACKAGE ${package}
      ${test_code} SRCS ${ARG_SRCS} HDRS ${ARG_HDRS} DEPS ${ARG_DEPS}
      PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  elseif(ARG_SRCS)
    _orchard_position_independent(${target})
  endif()

  if(NOT ORCHARD_INSTALL)
    return()
  endif()
  install(TARGETS ${installed} EXPORT orchardTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
  _orchard_pkg_config_file(TARGET ${target} PACKAGE ${package}
    DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# _orchard_pkg_config_file(TARGET orchard_<name> PACKAGE path
#                          [DEPS target ...] [PRIVATE_DEPS target ...])
# Writes the pkg-config module `orchard-<name>` (underscores as dashes) of
# the library TARGET, with the dependencies it was made with, from the
# template cmake/orchard.pc.in, and installs it. The
# module finds the prefix from its own place, so the installed tree can
# move. It holds nothing of the compiler's settings (no -std=: users choose
# C++20 or later themselves). The dependencies that the headers include are
# required modules; a private dependency adds its link flags to Libs alone:
# the libraries are static, so every program links it too, and as a
# required module (even Requires.private, which pkgconf reads for --cflags
# too) its compile flags would reach the user's compile line. A library of
# headers only has an empty Libs line.
function(_orchard_pkg_config_file)
  cmake_parse_arguments(ARG "" "TARGET;PACKAGE" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(requires "")
  foreach(dep IN LISTS ARG_DEPS)
    _orchard_pkg_config_module(dep_module ${dep})
    string(APPEND requires " ${dep_module}")
  endforeach()
  set(private_libs "")
  foreach(dep IN LISTS ARG_PRIVATE_DEPS)
    if(dep MATCHES "^orchard_")
      _orchard_pkg_config_module(dep_module ${dep})
      string(APPEND requires " ${dep_module}")
    else()
      _orchard_pkg_config_link_flags(dep_flags ${dep})
      string(APPEND private_libs " ${dep_flags}")
    endif()
  endforeach()
  string(REPLACE "_" "-" module ${ARG_TARGET})
  # The way up from the module's folder to the prefix, one ".." a level.
  set(up "..")
  string(REGEX MATCHALL "/" slashes "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  foreach(slash IN LISTS slashes)
    string(APPEND up "/..")
  endforeach()
  get_target_property(type ${ARG_TARGET} TYPE)
  set(libs "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set(libs " -L\${libdir} -l${ARG_TARGET}${private_libs}")
  endif()
  set(pc "${CMAKE_CURRENT_BINARY_DIR}/${module}.pc")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/orchard.pc.in ${pc} @ONLY)
  install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endfunction()

# tool_library(NAME name [TESTONLY] SRCS a.cc ... [DEPS target ...])
# A package of one of the programs under tools/ (e.g. tools/varnlet): the
# static library `tools_<name>`, whose headers are included by their path
# from the repository root ("tools/varnlet/message.h") and declare the
# namespace of that path (tools::varnlet). The programs sit above the orchard
# libraries and are no part of them: nothing of a tool library is installed
# or exported. A TESTONLY one is a tool package's test support.
function(tool_library)
  cmake_parse_arguments(ARG "TESTONLY" "NAME" "SRCS;DEPS" ${ARGN})
  _orchard_package_path(package)
  set(test_code "")
  if(ARG_TESTONLY)
    set(test_code TEST_CODE TEST_ONLY)
  endif()
  _orchard_library_target(TARGET tools_${ARG_NAME} PACKAGE ${package} ${test_code}
    SRCS ${ARG_SRCS} DEPS ${ARG_DEPS})
endfunction()

# The test binaries compile against one precompiled header of GoogleTest
# and the standard headers nearly every test file includes: GoogleTest's
# headers take about a third of a test file's compile time, and the tests
# are most of the files each preset compiles. The header is made once, by
# an object library of no sources of its own that has the tests' flags and
# none of their dependencies' definitions, so every test binary can reuse
# it (a test binary that adds definitions of its own, such as {fmt}'s, still
# matches). On in the presets that compile the tests at -O0 (clang, asan,
# tsan). Off elsewhere: g++ loses the system-header status of what it reads
# from a precompiled header, so at -O1 and above its flow warnings
# (-Warray-bounds) fire inside the standard library; and the lint preset's
# compile database is read by clang-tidy without building anything.
option(ORCHARD_TEST_PCH "Compile the test binaries against one precompiled GoogleTest header" OFF)

# Makes the owner of the tests' precompiled header, orchard_test_pch; called
# once from the top-level folder, so that the owner belongs to no package.
function(orchard_test_pch_owner)
  if(NOT ORCHARD_BUILD_TESTS OR NOT ORCHARD_TEST_PCH)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/orchard_test_pch.cc)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The owner of the tests' precompiled header.\n")
  add_library(orchard_test_pch OBJECT ${source})
  set_target_properties(orchard_test_pch PROPERTIES ORCHARD_TEST_CODE TRUE)
  target_link_libraries(orchard_test_pch PRIVATE GTest::gmock GTest::gtest_main)
  orchard_warnings(orchard_test_pch)
  _orchard_test_code_options(orchard_test_pch)
  target_precompile_headers(orchard_test_pch PRIVATE
    <gtest/gtest.h> <string> <string_view> <vector> <cstdint> <optional> <memory>)
endfunction()

# orchard_test(NAME name SRCS a_test.cc ... [DEPS target ...])
# A GoogleTest binary; every test case runs as its own CTest test (and so in
# a process of its own).
function(orchard_test)
  if(NOT ORCHARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS" ${ARGN})
  if(NOT ARG_SRCS)
    message(FATAL_ERROR "orchard_test(${ARG_NAME}): no sources")
  endif()
  add_executable(${ARG_NAME} ${ARG_SRCS})
  set_target_properties(${ARG_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests ORCHARD_TEST_CODE TRUE)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  orchard_warnings(${ARG_NAME})
  _orchard_test_code_options(${ARG_NAME})
  if(TARGET orchard_test_pch)
    target_precompile_headers(${ARG_NAME} REUSE_FROM orchard_test_pch)
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST)
endfunction()
