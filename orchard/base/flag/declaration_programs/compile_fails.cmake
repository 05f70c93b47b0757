# Compiles a source that must not compile and checks that the compiler says
# why.
#   -DCOMPILER=path       the C++ compiler
#   -DSOURCE=file         the source
#   -DINCLUDE=dir         the folder the library's includes start from
#   -DCASE=n              defined as CASE when compiling
#   -DEXPECT=text         what the compiler's output must hold
execute_process(
  COMMAND "${COMPILER}" -std=c++20 -fsyntax-only "-I${INCLUDE}" "-DCASE=${CASE}" "${SOURCE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "${SOURCE} with CASE=${CASE} compiled")
endif()
string(FIND "${out}${err}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the compiler did not say \"${EXPECT}\":\n${out}${err}")
endif()
