# ruvexdemoutil benchmarks, a script run by hand on a display:
#   TCLLIBPATH=build DISPLAY=... tclsh bench/demoutil.tcl
# (`cmake --build build --target bench_demoutil` runs it with the build's packages.)
add_custom_target(bench_demoutil
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR} ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/demoutil.tcl
  DEPENDS ruvexDemoUtil ruvexUtil
  USES_TERMINAL)
