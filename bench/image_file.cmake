# The image-file reader beside djpeg, run by hand (needs no display):
#   TCLLIBPATH=build tclsh bench/image_file.tcl ?side?
# (`cmake --build build --target bench_image_file` runs it.)
add_custom_target(bench_image_file
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR} ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/image_file.tcl
  DEPENDS ruvexUtil
  USES_TERMINAL)
