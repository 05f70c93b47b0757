# Helpers that give every package the same shape: one folder, one library,
# tests beside the code.

set(ORCHARD_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wconversion
    -Wformat=2 -Wimplicit-fallthrough)

function(orchard_warnings target)
  target_compile_options(${target} PRIVATE ${ORCHARD_WARNINGS})
  if(ORCHARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Keeps the sources of a list that exist, so that a folder whose files are
# still being written does not stop the whole tree from configuring.
macro(orchard_existing_sources var)
  set(_kept)
  foreach(_src IN LISTS ${var})
    if(IS_ABSOLUTE "${_src}")
      set(_path "${_src}")
    else()
      set(_path "${CMAKE_CURRENT_SOURCE_DIR}/${_src}")
    endif()
    # Generated files (under the build tree) appear only when the build runs.
    string(FIND "${_path}" "${CMAKE_BINARY_DIR}/" _in_build)
    if(EXISTS "${_path}" OR _in_build EQUAL 0)
      list(APPEND _kept "${_src}")
    else()
      message(WARNING "${_src}: missing, left out of the build")
    endif()
  endforeach()
  set(${var} ${_kept})
endmacro()

# orchard_library(NAME name SRCS a.cc ... [DEPS target ...])
# Creates the static library `orchard_<name>` with the repository root on its
# include path, so headers are included as "orchard/base/flag/flag.h".
function(orchard_library)
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS" ${ARGN})
  orchard_existing_sources(ARG_SRCS)
  if(NOT ARG_SRCS)
    message(WARNING "orchard_${ARG_NAME}: no sources yet; target skipped")
    return()
  endif()
  add_library(orchard_${ARG_NAME} STATIC ${ARG_SRCS})
  target_include_directories(orchard_${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(orchard_${ARG_NAME} PUBLIC ${ARG_DEPS})
  orchard_warnings(orchard_${ARG_NAME})
endfunction()

# orchard_test(NAME name SRCS a_test.cc ... [DEPS target ...])
# A GoogleTest binary; every test case runs as its own CTest test (and so in
# a process of its own, which keeps process-wide state apart).
function(orchard_test)
  if(NOT ORCHARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "SRCS;DEPS" ${ARGN})
  orchard_existing_sources(ARG_SRCS)
  if(NOT ARG_SRCS)
    message(WARNING "${ARG_NAME}: no sources yet; target skipped")
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SRCS})
  set_target_properties(${ARG_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  orchard_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ORCHARD_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# Adds every child folder of the current folder that holds a CMakeLists.txt,
# in name order. Targets may name siblings defined later: CMake resolves
# link dependencies when it generates the build.
function(orchard_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
