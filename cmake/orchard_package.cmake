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
# left out of the program by the linker, and its flags with it. The
# library's objects go onto its users' link lines, ahead of the archive
# (a plain list of objects, the same for every linker); within this build
# only, so a library that you install and export is linked as an archive
# by the users of your package.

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
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${target} INTERFACE "$<BUILD_INTERFACE:$<TARGET_OBJECTS:${target}>>")
  endif()
endfunction()
