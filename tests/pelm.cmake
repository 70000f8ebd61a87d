# The pelm widget's tests: the GoogleTest of the pixel-format request
# needs the request sources; the script tests load a small probe extension
# that reaches the widget's native interface.

if(TARGET pelm_request_test)
  target_link_libraries(pelm_request_test PRIVATE pelmRequest)
endif()

if(TARGET ruvexPelm)
  add_library(pelmProbe SHARED ${CMAKE_CURRENT_SOURCE_DIR}/pelm_probe.cpp)
  target_include_directories(pelmProbe PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR}
    ${CMAKE_SOURCE_DIR}/pelm)
  target_compile_definitions(pelmProbe PRIVATE USE_TCL_STUBS USE_TK_STUBS)
  find_library(RUVEX_XRES_LIBRARY XRes REQUIRED)
  target_link_libraries(pelmProbe PRIVATE ruvexPelm ${TK_STUB_LIBRARY} ${TCL_STUB_LIBRARY}
    ${RUVEX_XRES_LIBRARY} ${X11_LIBRARIES})
  set_target_properties(pelmProbe PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  ruvex_target_defaults(pelmProbe)
endif()
