# The manual installs where man and a browser find it: a whole install
# into a scratch prefix, then the pages and the HTML contents are looked for.
find_program(DTPLITE dtplite ${RUVEX_REQUIRED_ON_CI})
if(DTPLITE)
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/doc-install)
  add_test(NAME doc.install
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${prefix}
      -DMANDIR=${CMAKE_INSTALL_MANDIR} -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
      -P ${CMAKE_SOURCE_DIR}/doc/check_install.cmake)
endif()
