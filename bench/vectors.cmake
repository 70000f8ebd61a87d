# Typed-vector benchmarks, run by hand:
#   build/bench/bench_vectors            native passes beside memcpy/memset
#   TCLLIBPATH=build DISPLAY=... tclsh bench/vectors.tcl
#                                        script costs beside lset/lindex
# (`cmake --build build --target bench_vectors_tcl` runs the script.)
add_executable(bench_vectors ${CMAKE_CURRENT_LIST_DIR}/vectors.cpp)
target_link_libraries(bench_vectors PRIVATE ruvexUtilNative)
set_target_properties(bench_vectors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
ruvex_target_defaults(bench_vectors)

add_custom_target(bench_vectors_tcl
  COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR} ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/vectors.tcl
  DEPENDS ruvexUtil
  USES_TERMINAL)
