# Runs a declaration program and checks its exit status and output.
#   -DBINARY=path            the program
#   -DARGS="a b"             its arguments, separated by blanks
#   -DSTRIP=path -DCOPY=path when set, the program is copied to COPY, the copy
#                            stripped of its symbols, and the copy run instead
#   -DEXPECT_STATUS=n        expected exit status
#   -DEXPECT_OUT=file        file holding the expected standard output
#   -DEXPECT_ERR=file        file holding the expected standard error, where
#                            @PROGRAM@ stands for the path the program ran as
set(program "${BINARY}")
if(STRIP)
  file(COPY_FILE "${BINARY}" "${COPY}")
  execute_process(COMMAND "${STRIP}" "${COPY}" RESULT_VARIABLE strip_status)
  if(NOT strip_status EQUAL 0)
    message(FATAL_ERROR "strip ${COPY} failed: ${strip_status}")
  endif()
  set(program "${COPY}")
endif()

separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${program}" ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(NOT "${status}" STREQUAL "${EXPECT_STATUS}")
  message(SEND_ERROR "exit status ${status}, want ${EXPECT_STATUS}")
endif()
foreach(stream IN ITEMS OUT ERR)
  if(EXPECT_${stream})
    file(READ "${EXPECT_${stream}}" want)
    string(REPLACE "@PROGRAM@" "${program}" want "${want}")
    string(TOLOWER "${stream}" name)
    if(NOT "${${name}}" STREQUAL "${want}")
      message(SEND_ERROR "standard ${name}:\n[${${name}}]\nwant:\n[${want}]")
    endif()
  endif()
endforeach()
