# Model drawing benchmark, a script run by hand under Xvfb:
#   cmake --build build --target bench_draw
# (or TCLLIBPATH=build xvfb-run -a tclsh bench/draw.tcl ?frames?)
add_custom_target(bench_draw
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR}
    xvfb-run -a -s "-screen 0 1024x768x24" ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/draw.tcl
  DEPENDS ruvexUtil ruvexPelm ruvexGl
  USES_TERMINAL)
