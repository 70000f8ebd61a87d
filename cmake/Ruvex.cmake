# Shared build rules: Tcl/Tk stubs, warnings, SWIG modules and the
# package index that lets `package require` find every library in the
# build directory and in the installed tree.

include(GNUInstallDirs)
find_package(SWIG 4.0 REQUIRED)
include(UseSWIG)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Threads REQUIRED)

find_path(TCL_INCLUDE_DIR tcl.h PATH_SUFFIXES tcl8.6 REQUIRED)
find_path(TK_INCLUDE_DIR tk.h PATH_SUFFIXES tcl8.6 tk8.6 REQUIRED)
find_library(TCL_STUB_LIBRARY NAMES tclstub8.6 tclstub REQUIRED)
find_library(TK_STUB_LIBRARY NAMES tkstub8.6 tkstub REQUIRED)
find_program(TCLSH NAMES tclsh8.6 tclsh REQUIRED)

# The one version: the project's, given to the code as RUVEX_VERSION.
set(RUVEX_VERSION ${PROJECT_VERSION})
set(RUVEX_TCL_INSTALL_DIR "lib/tcltk/ruvex${RUVEX_VERSION}"
    CACHE STRING "Where the libraries and their pkgIndex.tcl are installed")

set(RUVEX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# Single- and double-precision results are fixed step by step: never let
# the compiler fuse a multiply and an add, whatever CPU the build targets.
set(RUVEX_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)
# Loops over native arrays (typed vectors, images) are vectorised even when
# their length is only known at run time; without reassociation (no
# fast-math) that gives the same results as the scalar loop.
set(RUVEX_LOOP_FLAGS -fvect-cost-model=dynamic)
set(RUVEX_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# On CI (CI=true in the environment) every tool a test or the manual
# stands for is required, so that a machine without it fails, naming it,
# instead of quietly building and testing less.  Used as
# find_program(VAR name ${RUVEX_REQUIRED_ON_CI}).
if("$ENV{CI}" STREQUAL "true")
  set(RUVEX_REQUIRED_ON_CI REQUIRED)
else()
  set(RUVEX_REQUIRED_ON_CI "")
endif()

# Compile and link options every target of ours gets.
function(ruvex_target_defaults target)
  target_compile_options(${target} PRIVATE ${RUVEX_FLOAT_FLAGS} ${RUVEX_LOOP_FLAGS}
    $<$<COMPILE_LANGUAGE:CXX>:${RUVEX_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wno-unused-parameter>)
  if(RUVEX_SANITIZE)
    target_compile_options(${target} PRIVATE ${RUVEX_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# A Tcl extension built against the Tcl and Tk stubs, named lib<name>.so so
# that `load` calls <Name>_Init.
function(ruvex_tcl_extension target)
  target_include_directories(${target} PRIVATE ${TCL_INCLUDE_DIR} ${TK_INCLUDE_DIR})
  target_compile_definitions(${target} PRIVATE USE_TCL_STUBS USE_TK_STUBS
    RUVEX_VERSION="${RUVEX_VERSION}")
  target_link_libraries(${target} PRIVATE ${TK_STUB_LIBRARY} ${TCL_STUB_LIBRARY} OpenGL::GL m Threads::Threads)
  target_link_options(${target} PRIVATE -Wl,-z,defs
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/c_interface.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/c_interface.map)
  set_target_properties(${target} PROPERTIES PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  ruvex_target_defaults(${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${RUVEX_TCL_INSTALL_DIR})
endfunction()

# A SWIG-generated Tcl extension: module interface file plus native sources.
# The generated wrapper is C and lives only in the build tree.
function(ruvex_swig_extension target interface)
  cmake_parse_arguments(ARG "" "" "SOURCES;SWIG_INCLUDES;SWIG_DEPENDS" ${ARGN})
  set_property(SOURCE ${interface} PROPERTY SWIG_FLAGS -pkgversion ${RUVEX_VERSION})
  set_property(SOURCE ${interface} PROPERTY INCLUDE_DIRECTORIES ${ARG_SWIG_INCLUDES})
  set_property(SOURCE ${interface} PROPERTY DEPENDS ${ARG_SWIG_DEPENDS})
  swig_add_library(${target} TYPE SHARED LANGUAGE tcl
    OUTPUT_DIR ${CMAKE_CURRENT_BINARY_DIR}/swig
    OUTFILE_DIR ${CMAKE_CURRENT_BINARY_DIR}/swig
    SOURCES ${interface} ${ARG_SOURCES})
  ruvex_tcl_extension(${target})
  target_include_directories(${target} PRIVATE ${ARG_SWIG_INCLUDES})
  # The only C in our targets is generated; its record class descriptions
  # initialise a nested hash table flat.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:-Wno-missing-braces>)
endfunction()

# Each library registers its package; the index is written once at the end.
function(ruvex_package package target entry)
  set_property(GLOBAL APPEND PROPERTY RUVEX_PACKAGES "${package}|${target}|${entry}")
endfunction()

function(ruvex_write_package_index)
  get_property(packages GLOBAL PROPERTY RUVEX_PACKAGES)
  set(content "")
  foreach(entry IN LISTS packages)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 package)
    list(GET fields 1 target)
    list(GET fields 2 prefix)
    string(APPEND content "package ifneeded ${package} ${RUVEX_VERSION} [list load [file join $dir $<TARGET_FILE_NAME:${target}>] ${prefix}]\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/pkgIndex.tcl CONTENT "${content}")
  install(FILES ${CMAKE_BINARY_DIR}/pkgIndex.tcl DESTINATION ${RUVEX_TCL_INSTALL_DIR})
endfunction()
