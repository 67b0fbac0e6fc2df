# Checks one source of core or of a rules library against what the compiler read for it: its
# dependency output, every file the source includes directly or through another header, after
# macros, line splices, comments and digraphs have done their work. A file of Qt Widgets or Qt
# Print Support, or one under src/ui, src/report, src/app or a windows folder of src, refuses the
# build, named with the headers that led to it; otherwise the stamp is written. The list is also
# the depfile the build reads, so the source is checked again when anything it includes changes.
#   cmake -DLAYER=<library> -DSOURCE=<file> -DCOMPILER=<c++> -DFLAGS=<standard;-I...;-D...>
#         -DDEPFILE=<file.d> -DSTAMP=<file> -DROOT=<project folder> -P LayerGuard.cmake
# -MG: a header the library cannot find is listed as it is spelt (see below), and the compiler
# refuses it on its own; -H: the headers in the order they were opened, each as deep as it was
# included, to tell which header led to a forbidden one.
execute_process(COMMAND "${COMPILER}" ${FLAGS} -w -M -MG -H -MT "${STAMP}" -MF "${DEPFILE}" -x c++ "${SOURCE}"
                RESULT_VARIABLE _result OUTPUT_QUIET ERROR_VARIABLE _opened)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "The includes of ${SOURCE} could not be listed:\n${_opened}")
endif()

file(READ "${DEPFILE}" _rule)
# One make rule, "<stamp>: <file> <file> ...", its lines continued with a backslash; a blank in a
# path is escaped with one and a dollar sign doubled.
string(REPLACE "\\\n" " " _rule "${_rule}")
string(FIND "${_rule}" ": " _colon)
math(EXPR _colon "${_colon} + 2")
string(SUBSTRING "${_rule}" ${_colon} -1 _rule)
string(REPLACE "\\ " "\t" _rule "${_rule}")
string(REPLACE "$$" "$" _rule "${_rule}")
string(STRIP "${_rule}" _rule)
# Most sources name no folder of those layers anywhere in the list: they need no closer look.
if(NOT _rule MATCHES "(^|[/ \t])(QtWidgets|QtPrintSupport|ui|report|app|windows)([/ \t\n]|$)")
  file(TOUCH "${STAMP}")
  return()
endif()
string(REGEX REPLACE "[ \n\r]+" ";" _files "${_rule}")

# A file as the messages show it: within the project, from the project's folder.
function(_shown path out)
  cmake_path(IS_PREFIX ROOT "${path}" NORMALIZE _ours)
  if(_ours)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${ROOT}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The first file of the layers above is named; the others are counted.
set(_first "")
set(_first_path "")
set(_more 0)
foreach(_file IN LISTS _files)
  string(REPLACE "\t" " " _file "${_file}")
  # A header the compiler could not find on the library's include path is listed as it was spelt
  # (<QtWidgets> is not found where Qt Widgets is not linked): its name is all there is to check.
  if(NOT IS_ABSOLUTE "${_file}" AND NOT EXISTS "${_file}")
    set(_name "${_file} (not found)")
    set(_forbidden OFF)
    if(_file MATCHES "(^|/)(QtWidgets|QtPrintSupport|ui|report|app|windows)(/|$)")
      set(_forbidden ON)
    endif()
  else()
    cmake_path(ABSOLUTE_PATH _file NORMALIZE)
    _shown("${_file}" _name)
    set(_forbidden OFF)
    if(_file MATCHES "/(QtWidgets|QtPrintSupport)/" OR _name MATCHES "^src/(ui|report|app|[^/]+/windows)/")
      set(_forbidden ON)
    endif()
  endif()
  if(_forbidden AND _first)
    math(EXPR _more "${_more} + 1")
  elseif(_forbidden)
    set(_first "${_name}")
    set(_first_path "${_file}")
  endif()
endforeach()

if(NOT _first)
  file(TOUCH "${STAMP}")
  return()
endif()

# The headers that led to it: walking back from where it was opened, the nearest header one
# level up included it, and so on up to the source.
string(REPLACE "\n" ";" _opened "${_opened}")
set(_depths "")
set(_paths "")
set(_at -1)
foreach(_line IN LISTS _opened)
  if(_line MATCHES "^(\\.+) (.+)$")
    string(LENGTH "${CMAKE_MATCH_1}" _depth)
    cmake_path(ABSOLUTE_PATH CMAKE_MATCH_2 NORMALIZE OUTPUT_VARIABLE _path)
    list(APPEND _depths ${_depth})
    list(APPEND _paths "${_path}")
    if(_at EQUAL -1 AND _path STREQUAL _first_path)
      list(LENGTH _paths _at)
      math(EXPR _at "${_at} - 1")
    endif()
  endif()
endforeach()
set(_through "")
if(_at GREATER 0)
  list(GET _depths ${_at} _want)
  math(EXPR _want "${_want} - 1")
  set(_chain "")
  foreach(_index RANGE ${_at} 0 -1)
    list(GET _depths ${_index} _depth)
    if(_want GREATER 0 AND _depth EQUAL _want)
      list(GET _paths ${_index} _path)
      _shown("${_path}" _name)
      list(PREPEND _chain "${_name}")
      math(EXPR _want "${_want} - 1")
    endif()
  endforeach()
  if(_chain)
    list(JOIN _chain " > " _chain)
    set(_through " through ${_chain}")
  endif()
endif()
set(_rest "")
if(_more EQUAL 1)
  set(_rest " (and one more file of those layers)")
elseif(_more GREATER 1)
  set(_rest " (and ${_more} more files of those layers)")
endif()
_shown("${SOURCE}" _source)
message(FATAL_ERROR "${LAYER} may not include Qt Widgets, Qt Print Support, ui, report, app or a "
                    "windows folder, directly or through another header:\n"
                    "  ${_source} reaches ${_first}${_through}${_rest}")
