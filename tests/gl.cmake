# The GL test helper: an offscreen GLX context for script tests, built
# with the tests only and never installed.
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)
add_library(ruvexTestGlx MODULE ${CMAKE_CURRENT_SOURCE_DIR}/gl/glx_context.cpp)
target_include_directories(ruvexTestGlx PRIVATE ${TCL_INCLUDE_DIR})
target_compile_definitions(ruvexTestGlx PRIVATE USE_TCL_STUBS)
target_link_libraries(ruvexTestGlx PRIVATE ${TCL_STUB_LIBRARY} OpenGL::OpenGL OpenGL::GLX X11::X11)
target_link_options(ruvexTestGlx PRIVATE -Wl,-z,defs)
set_target_properties(ruvexTestGlx PROPERTIES PREFIX "lib" OUTPUT_NAME ruvextestglx
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
ruvex_target_defaults(ruvexTestGlx)

# The EGL form of the pixel-format request (offscreen contexts), tested
# without a driver.
if(TARGET gl_egl_request_test)
  target_sources(gl_egl_request_test PRIVATE ${CMAKE_SOURCE_DIR}/gl/egl_request.cpp
    ${CMAKE_SOURCE_DIR}/pelm/context/request.cpp)
  target_include_directories(gl_egl_request_test PRIVATE ${CMAKE_SOURCE_DIR}/gl
    ${CMAKE_SOURCE_DIR}/pelm/context)
endif()

# Every GL command with caller-fault arguments (one-element, freed and
# forged vectors; counts of 2, 1000, 100000 and -1), none of which may end
# the process: a few seconds.
add_test(NAME gl.command_fuzz
  COMMAND ${CMAKE_SOURCE_DIR}/tools/fuzz-gl-commands ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(gl.command_fuzz PROPERTIES TIMEOUT 600)
