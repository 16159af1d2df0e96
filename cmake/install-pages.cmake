# Run by `cmake --install`: writes the manual pages and the AppStream
# metadata with the installed paths of this prefix, then installs them.
# In: VORNE_VERSION, VORNE_SOURCE_DIR, VORNE_OUT, VORNE_MAN_PAGES,
# VORNE_BINDIR, VORNE_DATADIR, VORNE_MANDIR, VORNE_APPSTREAM_ID,
# VORNE_SCREENSHOT_URL, and CMAKE_INSTALL_PREFIX as the install has it.
function(vorne_full_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
vorne_full_path(VORNE_FULL_BINDIR "${VORNE_BINDIR}")
vorne_full_path(VORNE_FULL_DATADIR "${VORNE_DATADIR}")
vorne_full_path(VORNE_FULL_MANDIR "${VORNE_MANDIR}")
set(VORNE_FULL_DOCDIR "${VORNE_FULL_DATADIR}/doc/vorne-menu")
# Installs of one tree into several prefixes may run at once: each writes
# its pages in a folder of its own.
string(MD5 install_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(VORNE_OUT "${VORNE_OUT}/${install_key}")

set(pages)
foreach(page ${VORNE_MAN_PAGES})
  get_filename_component(name "${page}" NAME)
  configure_file("${page}" "${VORNE_OUT}/${name}" @ONLY)
  list(APPEND pages "${VORNE_OUT}/${name}")
endforeach()
if(pages)
  file(INSTALL ${pages} DESTINATION "${VORNE_FULL_MANDIR}/man6" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

set(VORNE_SCREENSHOTS "")
if(VORNE_SCREENSHOT_URL)
  string(REGEX REPLACE "/+$" "" base "${VORNE_SCREENSHOT_URL}")
  set(VORNE_SCREENSHOTS "  <screenshots>
    <screenshot type=\"default\">
      <caption>The main menu, its highlight bar breathing on an item</caption>
      <image>${base}/menu.png</image>
    </screenshot>
    <screenshot>
      <caption>A help page, one of thirteen</caption>
      <image>${base}/help-1.png</image>
    </screenshot>
    <screenshot>
      <caption>The high scores</caption>
      <image>${base}/high-scores.png</image>
    </screenshot>
    <screenshot>
      <caption>The saved games, each with the settings it restores</caption>
      <image>${base}/saved-games.png</image>
    </screenshot>
  </screenshots>
")
endif()
configure_file("${VORNE_SOURCE_DIR}/dist/vorne-menu.metainfo.xml" "${VORNE_OUT}/${VORNE_APPSTREAM_ID}.metainfo.xml" @ONLY)
file(INSTALL "${VORNE_OUT}/${VORNE_APPSTREAM_ID}.metainfo.xml" DESTINATION "${VORNE_FULL_DATADIR}/metainfo"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${VORNE_OUT}")
