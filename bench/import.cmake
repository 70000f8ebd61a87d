# kexImport beside assimp's own ReadFile, run by hand:
#   build/bench/bench_import [scratch directory, default /tmp]
# One table: time (best of five, same process) and peak memory (a fresh
# process each) for a 1M-triangle binary PLY and glTF 2.
add_executable(bench_import ${CMAKE_CURRENT_LIST_DIR}/import.cpp)
target_link_libraries(bench_import PRIVATE ruvexUtilNative)
set_target_properties(bench_import PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
ruvex_target_defaults(bench_import)
