# List helpers beside the byte-array path, run by hand:
#   TCLLIBPATH=build tclsh bench/vector_lists.tcl
# (`cmake --build build --target bench_vector_lists` runs it.)
add_custom_target(bench_vector_lists
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR} ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/vector_lists.tcl
  DEPENDS ruvexUtil
  USES_TERMINAL)
