# Buffer objects against display lists, a script run by hand under Xvfb:
#   cmake --build build --target bench_buffers
# (or TCLLIBPATH=build xvfb-run -a tclsh bench/buffers.tcl ?size?)
add_custom_target(bench_buffers
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR}
    xvfb-run -a -s "-screen 0 1024x768x24" ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/buffers.tcl
  DEPENDS ruvexUtil ruvexPelm ruvexGl
  USES_TERMINAL)
