# Leak check of the model readers: a thousand reads and deletes per
# reader, watched by LeakSanitizer in the sanitizer build and by valgrind
# in the normal one.  The readers' other tests run as usual elsewhere.
if(TARGET model_corpus_test)
  set(RUVEX_LEAK_FILTER --gtest_filter=*ReadAndDeleteAThousandTimes*)
  if(RUVEX_SANITIZE)
    add_test(NAME leaks.model_readers COMMAND model_corpus_test ${RUVEX_LEAK_FILTER})
    set_tests_properties(leaks.model_readers PROPERTIES ENVIRONMENT
      "RUVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  else()
    find_program(RUVEX_VALGRIND valgrind ${RUVEX_REQUIRED_ON_CI})
    if(RUVEX_VALGRIND)
      add_test(NAME leaks.model_readers
        COMMAND ${RUVEX_VALGRIND} --quiet --leak-check=full --show-leak-kinds=definite,indirect
                --errors-for-leak-kinds=definite,indirect --error-exitcode=1
                $<TARGET_FILE:model_corpus_test> ${RUVEX_LEAK_FILTER})
      set_tests_properties(leaks.model_readers PROPERTIES
        ENVIRONMENT "RUVEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 600)
    endif()
  endif()
endif()

# The same for kexImport and kexExport: assimp's broken files and round
# trips, read and freed many times.
if(TARGET model_import_test)
  set(RUVEX_IMPORT_LEAK_FILTER --gtest_filter=*NothingLeaks*)
  if(RUVEX_SANITIZE)
    add_test(NAME leaks.model_import COMMAND model_import_test ${RUVEX_IMPORT_LEAK_FILTER})
    set_tests_properties(leaks.model_import PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  elseif(RUVEX_VALGRIND)
    add_test(NAME leaks.model_import
      COMMAND ${RUVEX_VALGRIND} --quiet --leak-check=full --show-leak-kinds=definite,indirect
              --errors-for-leak-kinds=definite,indirect --error-exitcode=1
              $<TARGET_FILE:model_import_test> ${RUVEX_IMPORT_LEAK_FILTER})
    set_tests_properties(leaks.model_import PROPERTIES TIMEOUT 600)
  endif()
endif()
