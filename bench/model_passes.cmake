# The model passes (normals, texture coordinates, unitize, dimensions,
# weld) on a 2M-triangle model, run by hand:
#   build/bench/bench_model_passes
#   RUVEX_THREADS=1 build/bench/bench_model_passes
add_executable(bench_model_passes ${CMAKE_CURRENT_LIST_DIR}/model_passes.cpp)
target_link_libraries(bench_model_passes PRIVATE ruvexUtilNative)
set_target_properties(bench_model_passes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
ruvex_target_defaults(bench_model_passes)
