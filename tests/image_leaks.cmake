# Leak check of the image-file reader and writer: their native tests walk
# every error path (each truncation, each damaged byte, failed writes).
ruvex_leak_test(leaks.image_files image_file_test)
