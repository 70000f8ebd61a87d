# EPS snapshot writer: the file layout written from pixel buffers, beside
# a per-byte fprintf writer of the same hex in the same run.
#   build/bench/bench_eps
add_executable(bench_eps ${CMAKE_CURRENT_LIST_DIR}/eps.cpp
  ${CMAKE_SOURCE_DIR}/pelm/eps_format.cpp ${CMAKE_SOURCE_DIR}/util/files/replace_file.cpp)
target_include_directories(bench_eps PRIVATE ${CMAKE_SOURCE_DIR}/pelm ${CMAKE_SOURCE_DIR}/util/files)
set_target_properties(bench_eps PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
ruvex_target_defaults(bench_eps)
