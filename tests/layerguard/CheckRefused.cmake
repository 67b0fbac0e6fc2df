# Builds one probe library and passes only when the layer check refused it, naming the file of the
# layers above that the probe's include reached.
#   cmake -DBUILD_DIR=<dir> -DTARGET=<probe> -DREACHED=<end of the file's path> -P CheckRefused.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_out "${_out}${_err}")
if(_result EQUAL 0)
  message(FATAL_ERROR "${TARGET}, a rules file that includes ${REACHED}, was built:\n${_out}")
endif()
string(REGEX MATCH "[^ \n]+ reaches [^ \n]*${REACHED}" _refusal "${_out}")
if(NOT _refusal)
  message(FATAL_ERROR "${TARGET} did not build, but the layer check did not name ${REACHED}:\n${_out}")
endif()
message(STATUS "Refused: ${_refusal}")
