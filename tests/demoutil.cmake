# ruvexdemoutil's native tests.  The logo test records the GL calls itself
# (it defines the GL entry points the logo uses), so it links no libGL and
# needs no context.

if(GTest_FOUND)
  add_executable(demoutil_logo_test
    ${CMAKE_CURRENT_SOURCE_DIR}/demoutil/logo_test.cpp
    ${CMAKE_SOURCE_DIR}/demoutil/logo.cpp)
  target_include_directories(demoutil_logo_test PRIVATE ${CMAKE_SOURCE_DIR}/demoutil)
  target_link_libraries(demoutil_logo_test PRIVATE GTest::gtest GTest::gtest_main m)
  ruvex_target_defaults(demoutil_logo_test)
  add_test(NAME gtest.demoutil_logo COMMAND demoutil_logo_test)
  set_tests_properties(gtest.demoutil_logo PROPERTIES ENVIRONMENT "${RUVEX_TEST_ENVIRONMENT}")
endif()
