# Per-call cost of the ruvexgl commands beside hand-written commands of the
# same arguments.  Needs a display:
#   xvfb-run -a build/bench/bench_gl_calls
find_library(RUVEX_BENCH_TCL_LIBRARY NAMES tcl8.6 tcl)
if(RUVEX_BENCH_TCL_LIBRARY AND TARGET ruvexGl)
  find_package(X11 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_library(RUVEX_BENCH_LEGACY_GL NAMES GL REQUIRED)
  add_executable(bench_gl_calls ${CMAKE_CURRENT_LIST_DIR}/gl_calls.cpp)
  target_include_directories(bench_gl_calls PRIVATE ${TCL_INCLUDE_DIR})
  target_compile_definitions(bench_gl_calls PRIVATE RUVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(bench_gl_calls PRIVATE ${RUVEX_BENCH_TCL_LIBRARY} ${RUVEX_BENCH_LEGACY_GL}
    OpenGL::GLX ${X11_LIBRARIES})
  set_target_properties(bench_gl_calls PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench_gl_calls ruvexGl)
  ruvex_target_defaults(bench_gl_calls)
endif()
