# _orchard_add_generated_source(<target> <file name> <source text> <library>)
#
# What the functions that hand a program facts at link time share: writes
# <source text> to <file name> in the current binary folder (rewritten only
# when it changes, so an unchanged configuration rebuilds nothing), adds it
# to the program <target> and links <library>, whose weak defaults the file
# replaces.

include_guard(GLOBAL)

function(_orchard_add_generated_source target file_name source library)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${file_name}")
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL source)
    file(WRITE "${file}" "${source}")
  endif()
  target_sources(${target} PRIVATE "${file}")
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
