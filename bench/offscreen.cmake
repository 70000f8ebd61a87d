# Offscreen frames: clear, 10000 triangles, read 512 x 512 RGBA, from Tcl
# in a ruvexglContext beside a C program using EGL directly (the peer),
# and the same frame in a pelm widget under Xvfb.  Run by hand:
#   cmake --build build --target bench_offscreen
# (or TCLLIBPATH=build tclsh bench/offscreen.tcl build/bench/offscreen_peer ?frames? ?runs?)
find_library(RUVEX_BENCH_EGL_LIBRARY NAMES EGL)
if(RUVEX_BENCH_EGL_LIBRARY)
  add_executable(offscreen_peer ${CMAKE_CURRENT_LIST_DIR}/offscreen_peer.c)
  target_link_libraries(offscreen_peer PRIVATE ${RUVEX_BENCH_EGL_LIBRARY} OpenGL::OpenGL)
  set_target_properties(offscreen_peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  ruvex_target_defaults(offscreen_peer)
  add_custom_target(bench_offscreen
    COMMAND ${CMAKE_COMMAND} -E env TCLLIBPATH=${CMAKE_BINARY_DIR}
      ${TCLSH} ${CMAKE_CURRENT_LIST_DIR}/offscreen.tcl $<TARGET_FILE:offscreen_peer>
    DEPENDS offscreen_peer ruvexUtil ruvexGl ruvexPelm
    USES_TERMINAL)
endif()
