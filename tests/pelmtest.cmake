# Tests of the pelm widget's native interface and its EPS snapshots: the
# GoogleTest of the file layout compiles the layout writer on its own.

if(TARGET pelm_eps_test)
  target_sources(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm/eps_format.cpp)
  target_include_directories(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm)
endif()

# The test-only extension the pelmapi and eps script tests load from the
# build tree (RUVEX_BUILD_DIR/tests/libpelmtest.so); never installed.
if(TARGET ruvexPelm)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  add_library(pelmtest SHARED ${CMAKE_CURRENT_SOURCE_DIR}/pelmtest/pelmtest.cpp)
  target_include_directories(pelmtest PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR}
    ${CMAKE_SOURCE_DIR}/pelm)
  target_compile_definitions(pelmtest PRIVATE USE_TCL_STUBS USE_TK_STUBS)
  target_link_libraries(pelmtest PRIVATE ruvexPelm OpenGL::GL OpenGL::GLX
    ${TK_STUB_LIBRARY} ${TCL_STUB_LIBRARY})
  set_target_properties(pelmtest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  ruvex_target_defaults(pelmtest)
endif()
