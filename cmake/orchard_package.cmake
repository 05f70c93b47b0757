# orchard_package(<target> <import path>)
#
# Names the package that the files of <target> belong to, e.g.
# orchard_package(geo "acme/geo"). Flags that those files declare record it
# as their import path, so -help (which lists the program's own flags) leaves
# them out and -helpfull and -helpxml show where they come from. Files of a
# target without a package belong to the program itself ("main").

include_guard(GLOBAL)

function(orchard_package target import_path)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orchard_package: no target ${target}")
  endif()
  if(import_path STREQUAL "" OR import_path MATCHES "[\"\\\\]")
    message(FATAL_ERROR "orchard_package(${target}): \"${import_path}\" is no import path")
  endif()
  target_compile_definitions(${target} PRIVATE ORCHARD_PACKAGE="${import_path}")
endfunction()
