# The house's areas as libraries, and what each may include.
#
# Each area is one static library whose sources are the .cpp files of its
# src/ folders. A library does not see src/ itself: it sees a tree of its
# own in the build directory, ${CMAKE_BINARY_DIR}/include-trees/TARGET,
# holding a link to each src/ folder it may include, and nothing else. So an
# include of a folder the house rules keep from it ("machine/..." in the
# program, "files/..." in the machine...) fails to compile, whatever its
# spelling: src/ is never on an include path but the tests'.

function(vorne_area name)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} STATIC ${sources})
endfunction()

# vorne_sees(TARGET PRIVATE|INTERFACE AREA...): TARGET (or, INTERFACE, what
# links it) includes from the src/ folders AREA... only.
function(vorne_sees target scope)
  set(tree ${CMAKE_BINARY_DIR}/include-trees/${target})
  file(MAKE_DIRECTORY ${tree})
  # Links of a former configuration go; file(REMOVE) removes a link itself,
  # never what it points to.
  file(GLOB old LIST_DIRECTORIES true ${tree}/*)
  foreach(entry ${old})
    if(IS_SYMLINK ${entry})
      file(REMOVE ${entry})
    endif()
  endforeach()
  foreach(area ${ARGN})
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${area})
      message(FATAL_ERROR "vorne_sees(${target}): there is no src/${area}")
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${area} ${tree}/${area} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${tree})
endfunction()

# The version every program prints with --version, from project(): what
# links vorne_version writes `#include "vorne_version.h"`, then VORNE_VERSION.
configure_file(${CMAKE_SOURCE_DIR}/cmake/version.h.in ${CMAKE_BINARY_DIR}/generated/version/vorne_version.h @ONLY)
add_library(vorne_version INTERFACE)
target_include_directories(vorne_version INTERFACE ${CMAKE_BINARY_DIR}/generated/version)

# The libraries both builds share: the codec, the stored formats, the files
# library, the machine and the program's modules. The browser build has no
# libpng (the page shows the frame itself), so there the files library
# writes no PNG: vorne_core_areas(PNG) for the native build, without it for
# the browser.
function(vorne_core_areas)
  vorne_area(vorne_dcl dcl)
  vorne_sees(vorne_dcl PRIVATE dcl)
  # The stored formats: pure decoders and encoders over bytes, shared by
  # the program, the tools, the fuzzers and the tests.
  vorne_area(vorne_formats formats)
  vorne_sees(vorne_formats PRIVATE formats)
  target_compile_definitions(vorne_formats PUBLIC VORNE_SLOT_KEY=${VORNE_SLOT_KEY})
  # Whole-file reads and writes, PNG and WAV files: for the hosts, the tools
  # and the machine's trace file.
  vorne_area(vorne_files files)
  vorne_sees(vorne_files PRIVATE files)
  if("PNG" IN_LIST ARGN)
    target_link_libraries(vorne_files PRIVATE PNG::PNG)
  else()
    get_target_property(files_sources vorne_files SOURCES)
    list(FILTER files_sources EXCLUDE REGEX "/files/png\\.cpp$")
    set_property(TARGET vorne_files PROPERTY SOURCES ${files_sources})
  endif()
  vorne_area(vorne_machine machine)
  vorne_sees(vorne_machine PRIVATE machine hardware formats files)
  target_link_libraries(vorne_machine PUBLIC vorne_formats vorne_files)
  # The program's modules call the hardware layer, which the machine
  # defines; the machine in turn calls the program's entry only through the
  # host.
  vorne_area(vorne_program frame settings bank graphics input music menu)
  vorne_sees(vorne_program PRIVATE frame settings bank graphics input music menu hardware formats dcl)
  target_link_libraries(vorne_program PUBLIC vorne_machine vorne_dcl vorne_formats)
endfunction()
