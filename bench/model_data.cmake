# A model's materials and groups as Tcl data, on the spider, beside the
# accessor walk a script needs without them, run by hand:
#   TCLLIBPATH=build tclsh bench/model_data.tcl
# (`cmake --build build --target bench_model_data` runs it.)
add_custom_target(bench_model_data
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR} ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/model_data.tcl
  DEPENDS ruvexUtil
  USES_TERMINAL)
