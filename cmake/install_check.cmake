# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DBINDIR=... -DSCHEMADIR=... -DMANDIR=...
#       -DINCLUDEDIR=... -DTESTING_COMPONENT=... -P install_check.cmake
# Installs the build into a fresh prefix and checks what arrived: the schemas
# and the manual pages as in the sources, a tool that runs a scenario, a
# recorder whose recording of it the tool replays, and the documented
# testing component (TESTING_COMPONENT, a folder under INCLUDEDIR, when the
# build installs the libraries). That no other test code ships is checked
# when the build is configured (cmake/test_code_check.cmake), for every
# target that could.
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
    "${SCHEMADIR}/replay-transcript.schema.json|schema/replay-transcript.schema.json"
    "${MANDIR}/man1/varnlet.1|doc/varnlet.1"
    "${MANDIR}/man1/varnlet-record.1|doc/varnlet-record.1")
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

# The recorder, installed beside the tool, records it; the recording plays
# back through the installed tool as the same line.
set(recorder ${prefix}/${BINDIR}/varnlet-record)
if(NOT EXISTS ${recorder})
  fail("not installed: ${BINDIR}/varnlet-record")
endif()
set(recording ${prefix}/recording.jsonl)
execute_process(
  COMMAND ${recorder} -o ${recording} -- ${tool} -a SIMPLE_OUTPUT -b 7
  RESULT_VARIABLE status OUTPUT_VARIABLE recorded ERROR_VARIABLE err)
if(NOT status EQUAL 0
   OR NOT recorded MATCHES "^{\"version\":\"0.0.1\",\"body\":\"An output message: 7.\",")
  fail("installed ${BINDIR}/varnlet-record -o FILE -- varnlet -a SIMPLE_OUTPUT -b 7: exit "
       "${status}\nstdout: ${recorded}\nstderr: ${err}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VARNLET_SCRIPT=${recording} ${tool} -a REPLAY
  RESULT_VARIABLE status OUTPUT_VARIABLE replayed ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT replayed STREQUAL recorded)
  fail("installed ${BINDIR}/varnlet -a REPLAY of the recording: exit ${status}\n"
       "stdout: ${replayed}\nstderr: ${err}")
endif()

# The testing component holds what a tool author's tests need (a build
# that installs only the tool names none).
if(TESTING_COMPONENT AND NOT EXISTS ${prefix}/${INCLUDEDIR}/${TESTING_COMPONENT})
  fail("not installed: the testing component ${INCLUDEDIR}/${TESTING_COMPONENT}")
endif()

file(REMOVE_RECURSE ${prefix})
