# What the checked pointers cost: per call beside hand-written commands,
# bulk passes, model recording, registry memory.  Needs no display:
#   build/bench/bench_blocks
find_library(RUVEX_BENCH_TCL_LIBRARY NAMES tcl8.6 tcl)
if(RUVEX_BENCH_TCL_LIBRARY)
  add_executable(bench_blocks ${CMAKE_CURRENT_LIST_DIR}/blocks.cpp
    ${CMAKE_SOURCE_DIR}/util/binding/model_blocks.cpp)
  target_include_directories(bench_blocks PRIVATE ${CMAKE_SOURCE_DIR}/util/binding)
  target_compile_definitions(bench_blocks PRIVATE RUVEX_BUILD_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(bench_blocks PRIVATE ruvexUtilNative ${RUVEX_BENCH_TCL_LIBRARY})
  set_target_properties(bench_blocks PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(bench_blocks ruvexUtil)
  ruvex_target_defaults(bench_blocks)
endif()
