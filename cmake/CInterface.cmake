# The C interface other extensions build against, installed: the public
# headers under include/ruvex/, a pkg-config file (ruvex.pc) and a CMake
# package (find_package(ruvex): ruvex::pelm, ruvex::util).  The libraries
# themselves stay where Tcl's `load` finds them (RUVEX_TCL_INSTALL_DIR),
# so both give the library path and an rpath to it.
include(CMakePackageConfigHelpers)

# pelm.h needs tcl.h and tk.h, kex.h GL/gl.h; neither includes more of ours.
set(RUVEX_PUBLIC_HEADERS ${CMAKE_SOURCE_DIR}/pelm/pelm.h ${CMAKE_SOURCE_DIR}/util/model/kex.h)
set(RUVEX_HEADER_INSTALL_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ruvex)
set(RUVEX_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ruvex)
install(FILES ${RUVEX_PUBLIC_HEADERS} DESTINATION ${RUVEX_HEADER_INSTALL_DIR})

# The Tcl and Tk headers the build found, for pelm.h's includes.
set(RUVEX_DEPENDENCY_INCLUDES ${TCL_INCLUDE_DIR})
if(NOT TK_INCLUDE_DIR STREQUAL TCL_INCLUDE_DIR)
  list(APPEND RUVEX_DEPENDENCY_INCLUDES ${TK_INCLUDE_DIR})
endif()
list(JOIN RUVEX_DEPENDENCY_INCLUDES " -I" RUVEX_PC_DEPENDENCY_CFLAGS)
set(RUVEX_PC_DEPENDENCY_CFLAGS "-I${RUVEX_PC_DEPENDENCY_CFLAGS}")

# pkg-config: the prefix is the one given to cmake --install, written
# straight into the tree (installs into two prefixes may run at once).
configure_file(${CMAKE_SOURCE_DIR}/cmake/ruvex.pc.in ${CMAKE_BINARY_DIR}/ruvex.pc.in.configured @ONLY)
install(CODE "
  file(READ [[${CMAKE_BINARY_DIR}/ruvex.pc.in.configured]] text)
  string(REPLACE __RUVEX_PREFIX__ \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
  set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/ruvex.pc\")
  message(STATUS \"Installing: \${pc}\")
  file(WRITE \"\${pc}\" \"\${text}\")")

# CMake: paths relative to the installed package file, so the tree can move.
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ruvexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ruvexConfig.cmake
  INSTALL_DESTINATION ${RUVEX_CMAKE_INSTALL_DIR}
  PATH_VARS RUVEX_HEADER_INSTALL_DIR RUVEX_TCL_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ruvexConfigVersion.cmake
  VERSION ${RUVEX_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ruvexConfig.cmake ${CMAKE_BINARY_DIR}/ruvexConfigVersion.cmake
  DESTINATION ${RUVEX_CMAKE_INSTALL_DIR})
