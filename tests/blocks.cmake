# The block registry's tests: a test-only extension that records blocks
# of its own through the exported C functions, loaded from the build tree
# (RUVEX_BUILD_DIR/tests/libforeign.so); never installed.  The registry's
# GoogleTest builds it without Tcl.
if(TARGET ruvexUtil)
  add_library(foreign SHARED ${CMAKE_CURRENT_SOURCE_DIR}/blocktest/foreign.cpp)
  target_include_directories(foreign PRIVATE ${TCL_INCLUDE_DIR} ${CMAKE_SOURCE_DIR}/util/vector)
  target_compile_definitions(foreign PRIVATE USE_TCL_STUBS)
  target_link_libraries(foreign PRIVATE ruvexUtil ${TCL_STUB_LIBRARY})
  set_target_properties(foreign PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  ruvex_target_defaults(foreign)
endif()
