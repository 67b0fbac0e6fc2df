# Refuses, in the sources of core and of every rules library, any include of Qt Widgets or Qt
# Print Support, of the ui or report layers or of any windows folder, however it is spelt:
# <QtWidgets/QMessageBox>, <QtPrintSupport>, "ui/UiServices.h", "../../report/Report.h",
# "sales/windows/X.h", or a name that only a macro gives. (The short spelling <QMessageBox>
# fails on its own: those libraries have no Qt Widgets on their include path.)
#   cmake -DLAYER=<name> -DSTAMP=<file> -DSOURCES=<a;b;...> -P LayerGuard.cmake
set(_forbidden "(^|[/\\\\])(QtWidgets|QtPrintSupport|ui|report|windows)([/\\\\]|$)")
set(_offences "")
foreach(_file IN LISTS SOURCES)
  if(NOT _file MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
    continue()
  endif()
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"]")
      if(CMAKE_MATCH_1 MATCHES "${_forbidden}")
        string(APPEND _offences "\n  ${_file}: ${_line}")
      endif()
    else()
      string(APPEND _offences "\n  ${_file}: ${_line} (an include must name its file)")
    endif()
  endforeach()
endforeach()
if(_offences)
  message(FATAL_ERROR "${LAYER} may not include Qt Widgets, Qt Print Support, ui, report or windows:${_offences}")
endif()
file(TOUCH "${STAMP}")
