# Model library benchmark, run by hand:
#   build/bench/bench_model [scratch directory, default /tmp]
# OBJ reading beside tinyobjloader and plain reading, welding beside
# meshoptimizer and the quadratic rule; one table each.  Given the peers'
# folder (-DRUVEX_BENCH_PEERS=<dir>, see ../shared/peers/README.md), the
# reading is also measured beside fast_obj and rapidobj, built from their
# sources into this program only.
set(RUVEX_BENCH_PEERS "" CACHE PATH "Folder of the benchmark peers' sources (fast_obj, rapidobj)")
find_package(tinyobjloader CONFIG QUIET)
find_package(meshoptimizer CONFIG QUIET)
find_package(Threads REQUIRED)
if(tinyobjloader_FOUND AND meshoptimizer_FOUND)
  add_executable(bench_model ${CMAKE_CURRENT_LIST_DIR}/model.cpp)
  target_link_libraries(bench_model PRIVATE ruvexUtilNative
    tinyobjloader::tinyobjloader meshoptimizer::meshoptimizer)
  set_target_properties(bench_model PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  ruvex_target_defaults(bench_model)
  if(RUVEX_BENCH_PEERS AND EXISTS ${RUVEX_BENCH_PEERS}/fast_obj/fast_obj.c
     AND EXISTS ${RUVEX_BENCH_PEERS}/rapidobj/rapidobj.hpp)
    target_sources(bench_model PRIVATE ${RUVEX_BENCH_PEERS}/fast_obj/fast_obj.c)
    set_source_files_properties(${RUVEX_BENCH_PEERS}/fast_obj/fast_obj.c PROPERTIES COMPILE_OPTIONS "-w")
    target_include_directories(bench_model SYSTEM PRIVATE
      ${RUVEX_BENCH_PEERS}/fast_obj ${RUVEX_BENCH_PEERS}/rapidobj)
    target_compile_definitions(bench_model PRIVATE RUVEX_BENCH_PEERS=1)
    target_link_libraries(bench_model PRIVATE Threads::Threads)
  endif()
endif()
