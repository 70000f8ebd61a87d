# The installed C interface (tcl/install.test): the test installs this
# build into a scratch prefix and builds against it with pkg-config and
# with find_package; this tells it where the tools are.
find_program(RUVEX_PKG_CONFIG NAMES pkg-config pkgconf ${RUVEX_REQUIRED_ON_CI})
if(RUVEX_PKG_CONFIG)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/install_config.tcl CONTENT
"set ::installTools(cmake) [list ${CMAKE_COMMAND}]
set ::installTools(cc) [list ${CMAKE_C_COMPILER}]
set ::installTools(pkgconfig) [list ${RUVEX_PKG_CONFIG}]
")
endif()
