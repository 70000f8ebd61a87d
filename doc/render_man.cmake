# The nroff pages, rendered afresh into OUT/man each time, so no page of a
# source since renamed (or of a changed manpage_begin line) stays behind
# to be installed.  Each page is named and filed by its manpage_begin line:
# cmake -DDTPLITE=path -DSOURCE=dir -DOUT=dir -P render_man.cmake
file(GLOB pages ${SOURCE}/*.man)
file(REMOVE_RECURSE ${OUT}/man)
foreach(page IN LISTS pages)
  file(STRINGS ${page} begin REGEX "^\\[manpage_begin [^ ]+ [^ ]+ ")
  if(NOT begin MATCHES "^\\[manpage_begin ([^ ]+) ([^ ]+) ")
    message(FATAL_ERROR "${page}: no manpage_begin line")
  endif()
  set(dir ${OUT}/man/man${CMAKE_MATCH_2})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${DTPLITE} -o ${dir}/${CMAKE_MATCH_1}.${CMAKE_MATCH_2} nroff ${page}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${page}: dtplite failed (${status})")
  endif()
endforeach()
