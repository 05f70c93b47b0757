# cmake -DGROFF=path -DPAGE=page.1 -P check_man_page.cmake
# Formats a manual page with every groff warning enabled; any warning or a
# failure fails the check.
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE} (exit ${status}):\n${err}")
endif()
