# The pelm widget's frame cost: an empty display callback driven through
# postredisplay and the idle loop, beside a C loop of glClear and
# glXSwapBuffers on the same window.  Needs a display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_pelm
find_library(RUVEX_BENCH_TCL_LIBRARY NAMES tcl8.6 tcl)
find_library(RUVEX_BENCH_TK_LIBRARY NAMES tk8.6 tk)
if(RUVEX_BENCH_TCL_LIBRARY AND RUVEX_BENCH_TK_LIBRARY AND TARGET ruvexPelm)
  find_package(X11 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  add_executable(bench_pelm ${CMAKE_CURRENT_LIST_DIR}/pelm.cpp)
  target_include_directories(bench_pelm PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR})
  target_compile_definitions(bench_pelm PRIVATE RUVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(bench_pelm PRIVATE ${RUVEX_BENCH_TK_LIBRARY} ${RUVEX_BENCH_TCL_LIBRARY}
    OpenGL::GL OpenGL::GLX ${X11_LIBRARIES})
  set_target_properties(bench_pelm PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # The widget and the GL commands are loaded by the script at run time.
  add_dependencies(bench_pelm ruvexPelm)
  if(TARGET ruvexGl)
    add_dependencies(bench_pelm ruvexGl)
  endif()
  ruvex_target_defaults(bench_pelm)
endif()
