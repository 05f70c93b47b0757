# Keeps test code out of what ships, the one guard that does: no product
# target (a library or program under orchard/ or tools/ that is not test
# code) may link GoogleTest or a test-code library, directly or through
# other targets; no file of a product target (its sources, its headers and
# its internal/ folder) may include a GoogleTest header or a header of test
# code, or declare a saver or a function for tests only (a name ending in
# "Saver", or holding "ForTesting"); and a target in a test-code folder
# (orchard/testkit, a testing_support/ folder) must be marked as test code,
# so that it is never installed. Test code is what carries the target
# property ORCHARD_TEST_CODE: the tests and the TESTONLY and TESTING
# libraries of orchard_library, the declaration programs of the flag
# library and the set-id program of grove's tests.
#
#   orchard_check_test_code()
#
# Call once at the end of the top-level CMakeLists.txt, when every target
# exists; stops the configure step with every finding. Every configure
# runs it (each preset, `./dev lint`, and the tree built as a subproject),
# so a finding stops a build before anything compiles. The installed tree
# is what these targets install (test code is never installed), which the
# test install.layout checks for its layout.

include_guard(GLOBAL)

# A folder (from the repository root) whose targets are test code by where
# they live.
set(_ORCHARD_TEST_CODE_FOLDER "(^|/)(testkit|testing_support)(/|$)")

# Sets `out` to every target defined in `dir` and the folders below it.
function(_orchard_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orchard_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether `item`, a name that a target links, is test code: a GoogleTest
# library or a target marked as test code.
function(_orchard_is_test_code item out)
  set(found FALSE)
  if(item MATCHES "^(GTest::|gtest|gmock)")
    set(found TRUE)
  elseif(TARGET ${item})
    get_target_property(marked ${item} ORCHARD_TEST_CODE)
    if(marked)
      set(found TRUE)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets `out` to the chain "target -> ... -> test code" of the first test code
# that `target` links, or to "" when it links none. Imported targets other
# than GoogleTest's are not followed.
function(_orchard_test_code_chain target out)
  set(chain "")
  set(items "")
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND items ${direct})
    endif()
  endif()
  get_target_property(passed_on ${target} INTERFACE_LINK_LIBRARIES)
  if(passed_on)
    list(APPEND items ${passed_on})
  endif()
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^\\$<" OR item STREQUAL "")
      continue()
    endif()
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
    endif()
    _orchard_is_test_code(${item} test_code)
    if(test_code)
      set(chain "${target} -> ${item}")
      break()
    endif()
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        _orchard_test_code_chain(${item} below)
        if(below)
          set(chain "${target} -> ${below}")
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${chain}" PARENT_SCOPE)
endfunction()

function(orchard_check_test_code)
  _orchard_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(products "")
  set(test_folders "")
  set(findings "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT folder MATCHES "^(orchard|tools)/")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    get_target_property(marked ${target} ORCHARD_TEST_CODE)
    if(NOT marked AND folder MATCHES "${_ORCHARD_TEST_CODE_FOLDER}")
      string(APPEND findings "  ${target} lives in ${folder}, a folder of test code, "
             "but is not marked as test code\n")
    endif()
    if(marked)
      # Headers of a test-code library are test code wherever included.
      if(type MATCHES "LIBRARY$")
        list(APPEND test_folders ${folder})
      endif()
    elseif(type MATCHES "LIBRARY$|^EXECUTABLE$")
      list(APPEND products ${target})
    endif()
  endforeach()

  foreach(target IN LISTS products)
    _orchard_test_code_chain(${target} chain)
    if(chain)
      string(APPEND findings "  ${target} links test code: ${chain}\n")
    endif()

    # The files of the target: its sources and headers, and its folder's
    # internal/ machinery.
    get_target_property(dir ${target} SOURCE_DIR)
    set(files "")
    foreach(property IN ITEMS SOURCES HEADER_SET INTERFACE_SOURCES)
      get_target_property(listed ${target} ${property})
      if(listed)
        list(APPEND files ${listed})
      endif()
    endforeach()
    file(GLOB internal LIST_DIRECTORIES false ${dir}/internal/*.h ${dir}/internal/*.cc)
    list(APPEND files ${internal})
    list(REMOVE_DUPLICATES files)
    foreach(file IN LISTS files)
      if(file MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${file})
        set(file ${dir}/${file})
      endif()
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${file} in_tree)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${file} generated)
      if(NOT in_tree OR generated OR file MATCHES "_test\\.cc$" OR NOT EXISTS ${file})
        continue()
      endif()
      file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header
               "${line}")
        get_filename_component(header_folder ${header} DIRECTORY)
        if(header MATCHES "^(gtest|gmock)/" OR header_folder IN_LIST test_folders
           OR header_folder MATCHES "${_ORCHARD_TEST_CODE_FOLDER}")
          string(APPEND findings "  ${shown} (of ${target}) includes test code: ${header}\n")
        endif()
      endforeach()
      # A saver or a function for tests only belongs in test code (a
      # tool author's saver, in the testing component).
      file(STRINGS ${file} for_tests REGEX "Saver([^A-Za-z0-9_]|$)|ForTesting")
      foreach(line IN LISTS for_tests)
        string(STRIP "${line}" line)
        string(APPEND findings "  ${shown} (of ${target}) declares code for tests: ${line}\n")
      endforeach()
    endforeach()
  endforeach()
  if(findings)
    message(FATAL_ERROR "Test code in product targets:\n${findings}")
  endif()
endfunction()
