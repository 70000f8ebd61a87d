# Leak check of the model readers: a thousand reads and deletes per
# reader.  The readers' other tests run as usual elsewhere.
ruvex_leak_test(leaks.model_readers model_corpus_test --gtest_filter=*ReadAndDeleteAThousandTimes*)

# The same for kexImport and kexExport: assimp's broken files and round
# trips, read and freed many times.
ruvex_leak_test(leaks.model_import model_import_test --gtest_filter=*NothingLeaks*)
