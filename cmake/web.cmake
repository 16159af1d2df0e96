# The browser build: the program, the machine, the codec and the stored
# formats with the web host, compiled by Emscripten into one .wasm, its .js
# and a page, all in VORNE_WEB_PAGE. scripts/build-web configures it with
# emcmake; VORNE_WEB_DATA is packed into the page as the DOS current
# directory.
#
# No Emscripten port is used (they come from the network): the host talks to
# the page through Emscripten's own runtime and src/web/library.js.

set(VORNE_WEB_DATA "" CACHE PATH "The data set packed into the page as the DOS current directory")
if(NOT VORNE_WEB_DATA OR NOT IS_DIRECTORY "${VORNE_WEB_DATA}")
  message(FATAL_ERROR "VORNE_WEB_DATA must name the directory of the data set to pack (got '${VORNE_WEB_DATA}')")
endif()
set(VORNE_WEB_PAGE "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is written")
set(VORNE_SLOT_KEY "0x3D" CACHE STRING "The byte every saved-game slot file is scrambled with")

# The program ends by a C++ exception (EndProgram), from interrupt handlers
# too, so exceptions are on everywhere. They are Emscripten's JavaScript
# ones: Debian's Emscripten (3.1.6) cannot run Asyncify over WebAssembly's
# own exceptions (-fwasm-exceptions stops its optimiser). The machine's
# waits yield to the browser through Asyncify, which instruments every
# function that may reach one. (-O3, emmalloc and -flto were measured:
# no clear gain; -flto even loses, as it inlines the memory accessor's
# "no machine" error path into the program's loops, which Asyncify then
# instruments.)
add_compile_options(-fexceptions -O2)
add_link_options(-fexceptions -O2)

# Functions Asyncify would instrument because they make an indirect call or
# may throw, but which never reach a wait: the library's allocation,
# strings, containers, file system, formatting and exception machinery, the
# machine's memory accessors, the scheduler's bookkeeping (not RunNext,
# which runs an event, the host's frame among them) and the devices, which
# only schedule events and raise interrupt lines (events run, and interrupts
# are taken, in Machine::AdvanceTo and Machine::DeliverInterrupts, which stay
# instrumented; the web host gives the devices no callback of its own).
# Leaving them plain makes the hot paths (the mixer, the drawing, every
# port access) quicker and the .wasm smaller. A function put here that can
# reach a wait would break the page's yield: keep to what cannot.
set(asyncify_plain
  "operator new*" "__cxa_*" "__cxxabiv1::*" "__dynamic_cast" "std::terminate*" "std::exception*"
  "std::logic_error*" "std::runtime_error*" "std::__2::basic_string*" "std::__2::__throw_*"
  "std::__2::system_error*" "std::__2::error_category*" "std::__2::__fs::*" "std::__2::shared_ptr*"
  "std::__2::__shared_weak_count*" "std::__2::__tree*" "std::__2::vector*" "std::__2::deque*"
  printf_core __vfprintf_internal out pop_arg vsnprintf fclose fflush
  "machine::Machine::Current*" "hw::Physical*" "hw::Peek*" "hw::Poke*" "hw::Heap*"
  "machine::Scheduler::Schedule*" "machine::Scheduler::Cancel*" "machine::Scheduler::NextDue*"
  "machine::Scheduler::~Scheduler*" "machine::Device::*" "machine::Vga::*" "machine::Pit::*"
  "machine::Pic::*" "machine::Dma::*" "machine::SoundBlaster::*" "machine::KeyboardController::*")
list(JOIN asyncify_plain "\n" asyncify_plain_lines)
set(asyncify_plain_file ${CMAKE_BINARY_DIR}/asyncify-plain.txt)
file(CONFIGURE OUTPUT ${asyncify_plain_file} CONTENT "${asyncify_plain_lines}\n")

# The same areas as the native build, each seeing only the src/ folders it
# may include.
include(${CMAKE_SOURCE_DIR}/cmake/areas.cmake)

vorne_core_areas()

set(web_dir ${VORNE_WEB_PAGE})
file(GLOB web_data CONFIGURE_DEPENDS ${VORNE_WEB_DATA}/*)
add_executable(vorne-menu
  ${CMAKE_SOURCE_DIR}/src/web/web_host.cpp
  ${CMAKE_SOURCE_DIR}/src/web/keys.cpp
  ${CMAKE_SOURCE_DIR}/src/host/key_hold.cpp
  ${CMAKE_SOURCE_DIR}/src/host/input_script.cpp
  ${CMAKE_SOURCE_DIR}/src/host/options.cpp
  ${CMAKE_SOURCE_DIR}/src/host/pacing.cpp
  ${CMAKE_SOURCE_DIR}/src/host/session.cpp
  ${CMAKE_SOURCE_DIR}/src/host/stick.cpp
  ${CMAKE_SOURCE_DIR}/src/host/program_run.cpp
  ${CMAKE_SOURCE_DIR}/src/host/recording.cpp
  ${CMAKE_SOURCE_DIR}/src/host/sound_card.cpp
  ${CMAKE_SOURCE_DIR}/src/host/text_screen.cpp)
vorne_sees(vorne-menu PRIVATE web host machine hardware frame formats files)
target_link_libraries(vorne-menu PRIVATE vorne_program vorne_machine vorne_files vorne_version)
set_target_properties(vorne-menu PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${web_dir}
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/src/web/library.js;${asyncify_plain_file};${web_data}")
target_link_options(vorne-menu PRIVATE
  -sASYNCIFY
  -sASYNCIFY_IMPORTS=vorne_web_yield
  -sASYNCIFY_REMOVE=@${asyncify_plain_file}
  # The deepest wait (inside an interrupt handler inside a port access of a
  # screen) keeps a few dozen frames on the stack.
  -sASYNCIFY_STACK_SIZE=262144
  -sALLOW_MEMORY_GROWTH
  -sINITIAL_MEMORY=33554432
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  -lidbfs.js
  --js-library ${CMAKE_SOURCE_DIR}/src/web/library.js
  --embed-file ${VORNE_WEB_DATA}@/pack)

# The page's own files beside the program.
set(page_files)
set(kept_files vorne-menu.js vorne-menu.wasm)
foreach(file index.html page.js vorne-menu.webmanifest dist/icons/vorne-menu-48.png dist/icons/vorne-menu-128.png
        dist/icons/vorne-menu-256.png)
  get_filename_component(name ${file} NAME)
  set(source ${CMAKE_SOURCE_DIR}/src/web/${file})
  if(file MATCHES "^dist/")
    set(source ${CMAKE_SOURCE_DIR}/${file})
  endif()
  add_custom_command(OUTPUT ${web_dir}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${web_dir}/${name}
    DEPENDS ${source})
  list(APPEND page_files ${web_dir}/${name})
  list(APPEND kept_files ${name})
endforeach()
# The service worker that keeps them all for offline play, its cache named
# by their digest.
list(JOIN kept_files "|" kept_list)
add_custom_command(OUTPUT ${web_dir}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE=${web_dir} -DFILES=${kept_list} -DSOURCE=${CMAKE_SOURCE_DIR}/src/web/sw.js
          -DOUTPUT=${web_dir}/sw.js -P ${CMAKE_SOURCE_DIR}/cmake/web-worker.cmake
  DEPENDS ${page_files} vorne-menu ${CMAKE_SOURCE_DIR}/src/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/web-worker.cmake
  VERBATIM)
add_custom_target(page ALL DEPENDS ${page_files} ${web_dir}/sw.js)
