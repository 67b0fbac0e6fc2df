# Builds the probe library, whose one file includes the layers above the rules in every
# spelling, and passes only when the layer check refused the build naming each of them.
#   cmake -DBUILD_DIR=<dir> -DTARGET=<probe> -P CheckRefused.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
set(_out "${_out}${_err}")
if(_result EQUAL 0)
  message(FATAL_ERROR "A rules library that includes widgets, ui, report and windows was built:\n${_out}")
endif()
foreach(_spelling "<QtWidgets/QMessageBox>" "<QtWidgets>" "<QtPrintSupport/QPrinter>" "\"ui/UiServices.h\""
                  "\"../../src/report/Report.h\"" "\"sales/windows/SalesWindows.h\"" "ORV_SNEAKY (an include must name its file)")
  string(FIND "${_out}" "${_spelling}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "The layer check did not name ${_spelling}:\n${_out}")
  endif()
endforeach()
message(STATUS "Refused, naming every forbidden include")
