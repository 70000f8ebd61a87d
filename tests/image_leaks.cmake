# Leak check of the image-file reader and writer: their native tests walk
# every error path (each truncation, each damaged byte, failed writes),
# watched by LeakSanitizer in the sanitizer build and by valgrind in the
# normal one.
if(TARGET image_file_test)
  if(RUVEX_SANITIZE)
    add_test(NAME leaks.image_files COMMAND image_file_test)
    set_tests_properties(leaks.image_files PROPERTIES ENVIRONMENT
      "RUVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  else()
    find_program(RUVEX_VALGRIND valgrind ${RUVEX_REQUIRED_ON_CI})
    if(RUVEX_VALGRIND)
      add_test(NAME leaks.image_files
        COMMAND ${RUVEX_VALGRIND} --quiet --leak-check=full --show-leak-kinds=definite,indirect
                --errors-for-leak-kinds=definite,indirect --error-exitcode=1
                $<TARGET_FILE:image_file_test>)
      set_tests_properties(leaks.image_files PROPERTIES
        ENVIRONMENT "RUVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 600)
    endif()
  endif()
endif()
