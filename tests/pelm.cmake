# The pelm widget's tests: the GoogleTest of the pixel-format request
# needs the request sources, the one of the EPS file layout compiles the
# layout writer on its own; the script tests load a test-only extension
# that reaches the widget's native interface.

if(TARGET pelm_request_test)
  target_link_libraries(pelm_request_test PRIVATE pelmRequest)
endif()

if(TARGET pelm_eps_test)
  target_sources(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm/eps_format.cpp)
  target_include_directories(pelm_eps_test PRIVATE ${CMAKE_SOURCE_DIR}/pelm)
endif()

# Loaded from the build tree (RUVEX_BUILD_DIR/tests/libpelmtest.so); never
# installed.
if(TARGET ruvexPelm)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
  find_library(RUVEX_XRES_LIBRARY XRes REQUIRED)
  add_library(pelmtest SHARED ${CMAKE_CURRENT_SOURCE_DIR}/pelmtest/pelmtest.cpp)
  target_include_directories(pelmtest PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR}
    ${CMAKE_SOURCE_DIR}/pelm)
  target_compile_definitions(pelmtest PRIVATE USE_TCL_STUBS USE_TK_STUBS)
  target_link_libraries(pelmtest PRIVATE ruvexPelm OpenGL::GL OpenGL::GLX
    ${TK_STUB_LIBRARY} ${TCL_STUB_LIBRARY} ${RUVEX_XRES_LIBRARY} ${X11_LIBRARIES})
  set_target_properties(pelmtest PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  ruvex_target_defaults(pelmtest)
endif()

# Preloaded into a child tclsh to count its X round trips (xcount.cpp).
if(TARGET ruvexPelm)
  add_library(xcount SHARED ${CMAKE_CURRENT_SOURCE_DIR}/pelmtest/xcount.cpp)
  target_include_directories(xcount PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR})
  target_compile_definitions(xcount PRIVATE USE_TCL_STUBS USE_TK_STUBS)
  target_link_libraries(xcount PRIVATE OpenGL::GL OpenGL::GLX ${TK_STUB_LIBRARY} ${TCL_STUB_LIBRARY}
    ${X11_LIBRARIES} ${CMAKE_DL_LIBS})
  set_target_properties(xcount PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  ruvex_target_defaults(xcount)
endif()
