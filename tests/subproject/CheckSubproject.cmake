# Configures a fresh outer project that takes Orvanta in as a folder of its own, then builds one
# probe's layer check there, which must still know Orvanta's folders and refuse it.
#   cmake -DORVANTA_SOURCE=<folder> -DOUTER_BUILD=<folder> -DGENERATOR=<name> -DPROBE=<target>
#         -DREACHED=<end of the path the refusal names> -P CheckSubproject.cmake
file(REMOVE_RECURSE "${OUTER_BUILD}")
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${CMAKE_CURRENT_LIST_DIR}" -B "${OUTER_BUILD}" -G "${GENERATOR}"
                        "-DORVANTA_SOURCE=${ORVANTA_SOURCE}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Orvanta does not configure as a folder of another project:\n${_out}${_err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${OUTER_BUILD}" --target "${PROBE}_layer_guard"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
string(REGEX MATCH "[^ \n]+ reaches [^ \n]*${REACHED}" _refusal "${_out}${_err}")
if(_result EQUAL 0 OR NOT _refusal)
  message(FATAL_ERROR "Inside another project the layer check did not refuse ${PROBE} naming ${REACHED}:\n${_out}${_err}")
endif()
file(REMOVE_RECURSE "${OUTER_BUILD}")
