# Tests of the pelm widget's native interface and its EPS snapshots: the
# GoogleTest of the file layout compiles the layout writer on its own.

if(TARGET pelm_eps_test)
  target_sources(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm/eps_format.cpp)
  target_include_directories(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm)
endif()
