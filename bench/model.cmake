# Model library benchmark, run by hand:
#   build/bench/bench_model [scratch directory, default /tmp]
# OBJ reading beside tinyobjloader and plain reading, welding beside
# meshoptimizer and the quadratic rule; one table.
find_package(tinyobjloader CONFIG QUIET)
find_package(meshoptimizer CONFIG QUIET)
if(tinyobjloader_FOUND AND meshoptimizer_FOUND)
  add_executable(bench_model ${CMAKE_CURRENT_LIST_DIR}/model.cpp)
  target_link_libraries(bench_model PRIVATE ruvexUtilNative
    tinyobjloader::tinyobjloader meshoptimizer::meshoptimizer)
  set_target_properties(bench_model PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  ruvex_target_defaults(bench_model)
endif()
