# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DBINDIR=... -DSCHEMADIR=... -DMANDIR=...
#       -DINCLUDEDIR=... -DTESTING_COMPONENT=... -P install_check.cmake
# Installs the build into a fresh prefix and checks what arrived: the schema
# and the manual page as in the sources, a tool that runs a scenario, and
# headers free of test code: outside the documented testing component
# (TESTING_COMPONENT, a folder under INCLUDEDIR) no installed header declares
# a saver or a function for tests only, or includes GoogleTest, and no test
# support of the tree is installed at all.
string(RANDOM LENGTH 8 suffix)
set(prefix ${BUILD_DIR}/install-check-${suffix})
file(REMOVE_RECURSE ${prefix})

function(fail text)
  file(REMOVE_RECURSE ${prefix})
  message(FATAL_ERROR "${text}")
endfunction()

execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  fail("cmake --install failed (${status}):\n${out}${err}")
endif()

foreach(pair IN ITEMS
    "${SCHEMADIR}/output-message.schema.json|schema/output-message.schema.json"
    "${MANDIR}/man1/varnlet.1|doc/varnlet.1")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 installed)
  list(GET pair 1 source)
  if(NOT EXISTS ${prefix}/${installed})
    fail("not installed: ${installed}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${prefix}/${installed} ${SOURCE_DIR}/${source}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    fail("${installed} differs from ${source}")
  endif()
endforeach()

# Running the installed tool shows that it is there, executable and whole.
set(tool ${prefix}/${BINDIR}/varnlet)
if(NOT EXISTS ${tool})
  fail("not installed: ${BINDIR}/varnlet")
endif()
execute_process(
  COMMAND ${tool} -a SIMPLE_OUTPUT -b 7
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^{\"version\":\"0.0.1\",\"body\":\"An output message: 7.\",")
  fail("installed ${BINDIR}/varnlet -a SIMPLE_OUTPUT -b 7: exit ${status}\n"
       "stdout: ${out}\nstderr: ${err}")
endif()

# Test code stays out of what ships: the testing component holds what a
# tool author's tests need, and nothing else is for tests.
if(NOT EXISTS ${prefix}/${INCLUDEDIR}/${TESTING_COMPONENT})
  fail("not installed: the testing component ${INCLUDEDIR}/${TESTING_COMPONENT}")
endif()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(path IN LISTS installed)
  if(path MATCHES "testkit|testing_support")
    fail("test support installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE headers RELATIVE ${prefix}/${INCLUDEDIR} ${prefix}/${INCLUDEDIR}/*.h)
foreach(header IN LISTS headers)
  if(header MATCHES "^${TESTING_COMPONENT}/")
    continue()
  endif()
  file(STRINGS ${prefix}/${INCLUDEDIR}/${header} found
       REGEX "Saver([^A-Za-z0-9_]|$)|ForTesting|#[ \t]*include[ \t]*[<\"](g(test|mock)/|orchard/testkit/|[^>\"]*/testing_support/)")
  if(found)
    list(JOIN found "\n  " found)
    fail("installed header ${INCLUDEDIR}/${header} holds test code:\n  ${found}")
  endif()
endforeach()

file(REMOVE_RECURSE ${prefix})
