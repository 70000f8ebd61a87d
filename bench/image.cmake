# Image benchmarks: photo <-> vector copies, manipulation and the fractal,
# each beside its peer in the same run.  Needs a display (Tk photos):
#   DISPLAY=... build/bench/bench_image
find_library(RUVEX_BENCH_TCL_LIBRARY NAMES tcl8.6 tcl)
find_library(RUVEX_BENCH_TK_LIBRARY NAMES tk8.6 tk)
if(RUVEX_BENCH_TCL_LIBRARY AND RUVEX_BENCH_TK_LIBRARY)
  add_executable(bench_image ${CMAKE_CURRENT_LIST_DIR}/image.cpp)
  target_link_libraries(bench_image PRIVATE ruvexUtilNative
    ${RUVEX_BENCH_TK_LIBRARY} ${RUVEX_BENCH_TCL_LIBRARY})
  set_target_properties(bench_image PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  ruvex_target_defaults(bench_image)
endif()
