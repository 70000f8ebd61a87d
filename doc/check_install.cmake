# The install check of tests/doc.cmake:
# cmake -DBUILD=dir -DPREFIX=dir -DMANDIR=share/man -DDOCDIR=share/doc/ruvex -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file ${MANDIR}/mann/pelm.n ${MANDIR}/mann/ruvexutil.n ${MANDIR}/mann/ruvex_tutorial.n
    ${MANDIR}/man3/pelm_c.3 ${DOCDIR}/toc.html ${DOCDIR}/files/pelm.html)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(GLOB pages ${BUILD}/doc/man/mann/*.n)
file(GLOB installed ${PREFIX}/${MANDIR}/mann/*.n)
list(LENGTH pages built)
list(LENGTH installed copied)
if(NOT built EQUAL copied OR built EQUAL 0)
  message(FATAL_ERROR "${built} pages built, ${copied} installed")
endif()
file(REMOVE_RECURSE ${PREFIX})
