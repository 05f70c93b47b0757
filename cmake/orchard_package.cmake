# orchard_package(<target> <import path>)
#
# Names the package that the files of <target> belong to, e.g.
# orchard_package(geo "acme/geo"). Flags that those files declare record it
# as their import path, so -help (which lists the program's own flags) leaves
# them out and -helpfull and -helpxml show where they come from. Files of a
# target without a package belong to the program itself ("main").
#
# A static library's files reach every program that links it whole: a file
# that declares flags and that nothing else references would otherwise be
# left out of the program by the linker, and its flags with it. Each C++
# file of the library gets a symbol of its own (an anchor, defined by a
# header that its compiler includes first), and everything that links the
# library, a program or a shared library, asks the linker for every anchor
# (--undefined). The linker then takes each file from the archive unless an
# anchor is already defined: a shared library of yours that took the files
# in defines their anchors, so a program linking that shared library (and,
# through it, the static one) does not take them a second time, and each
# file's flags are declared once in the process. Call it after the target's
# sources are all named. Within this build only: a library that you install
# and export is linked as an archive by the users of your package.

include_guard(GLOBAL)

function(orchard_package target import_path)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orchard_package: no target ${target}")
  endif()
  if(import_path STREQUAL "" OR import_path MATCHES "[\"\\\\]")
    message(FATAL_ERROR "orchard_package(${target}): \"${import_path}\" is no import path")
  endif()
  target_compile_definitions(${target} PRIVATE ORCHARD_PACKAGE="${import_path}")
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  # One header for every anchored file; the anchor's name comes from the
  # file's own ORCHARD_PACKAGE_ANCHOR. Exported whatever the visibility the
  # user compiles with, so that a shared library's anchors are seen.
  set(anchor_header ${CMAKE_BINARY_DIR}/orchard_package/anchor.h)
  file(CONFIGURE OUTPUT ${anchor_header} CONTENT
"// Written by orchard_package(): the anchor of one file of a package library,
// which the linker is asked for so that the file is linked once (see
// orchard_package.cmake).
extern \"C\" __attribute__((visibility(\"default\"), used)) const char ORCHARD_PACKAGE_ANCHOR = 0;
")
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cc|cpp|cxx|c\\+\\+|C)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    string(SHA1 hash "${path}")
    string(SUBSTRING ${hash} 0 16 hash)
    set(anchor orchard_package_anchor_${hash})
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
                 COMPILE_DEFINITIONS ORCHARD_PACKAGE_ANCHOR=${anchor})
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY
                 COMPILE_OPTIONS -include ${anchor_header})
    target_link_options(${target} INTERFACE "$<BUILD_INTERFACE:LINKER:--undefined=${anchor}>")
  endforeach()
endfunction()
