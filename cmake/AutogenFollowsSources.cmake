# A target's sources are globbed anew at every build (CONFIGURE_DEPENDS), but the Ninja generator
# runs a target's moc step again only when a file that step read last time changed: a header with
# Q_OBJECT that a `git pull` brings is then never given to moc, and the link fails on its signals.
# Each target that globs keeps the list of its sources in a file; when the list changes, the
# configure step that the new glob set off removes the moc step's stamp, so the step runs again.
#   orvanta_autogen_follows_sources(<target> <source>...)
function(orvanta_autogen_follows_sources target)
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  string(JOIN "\n" _text ${ARGN})
  set(_old "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _old)
  endif()
  if(NOT _old STREQUAL _text)
    file(WRITE "${_list}" "${_text}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()
