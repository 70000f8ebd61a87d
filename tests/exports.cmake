# The exported-symbol check (tcl/exports.test) lists each library's
# dynamic symbols with nm and the functions its public headers declare
# with the C compiler's -aux-info; this tells it where both tools are.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/exports_config.tcl CONTENT
"set ::exportTools(cc) [list ${CMAKE_C_COMPILER}]
set ::exportTools(nm) [list ${CMAKE_NM}]
set ::exportTools(includes) [list ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR} ${X11_INCLUDE_DIR} ${RUVEX_GL_HEADER_DIR}]
")
