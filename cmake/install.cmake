# Installed like a Linux game: the program and its tools, the data set under
# the data directory, a menu entry, icons, AppStream metadata, manual pages,
# bash completion, the README with what it points to, and the licence as the
# copyright file. Every path follows GNUInstallDirs, so the binaries and the
# data directory move with -DCMAKE_INSTALL_BINDIR=games and the like.
install(TARGETS ${vorne_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window host, which vorne-menu loads from its private library folder
# when it opens a window (host/window_module.h).
if(TARGET vorne-menu-window)
  install(TARGETS vorne-menu-window LIBRARY DESTINATION ${VORNE_WINDOW_MODULE_DIR})
endif()
# The demo data set, when the build has made it. The program opens the
# banks read-only; the files are installed as any data file is (0644).
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo-data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vorne-menu OPTIONAL
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES dist/vorne-menu.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/vorne-menu.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES dist/icons/vorne-menu-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vorne-menu.png)
endforeach()
# Bash completion, one file a program named after it: every file in
# dist/bash-completion/ (a new program's goes there too).
file(GLOB vorne_completions CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/bash-completion/*)
install(FILES ${vorne_completions} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The README with what it points to, in the same places beside it: the
# documents, their screenshots and the example launcher.
set(vorne_docdir ${CMAKE_INSTALL_DATADIR}/doc/vorne-menu)
install(FILES README.md DESTINATION ${vorne_docdir})
install(FILES LICENSE DESTINATION ${vorne_docdir} RENAME copyright)
install(FILES demo/LICENSES DESTINATION ${vorne_docdir}/demo)
install(FILES docs/browser.md docs/compatibility.md docs/input-script.md docs/launcher.md docs/third-party.md
              docs/vorne-setup.md
        DESTINATION ${vorne_docdir}/docs)
install(DIRECTORY docs/screens DESTINATION ${vorne_docdir}/docs FILES_MATCHING PATTERN "*.png")
install(FILES examples/launcher.sh DESTINATION ${vorne_docdir}/examples)

# The manual pages (every dist/*.6, a new program's too) and the AppStream
# metadata name the installed paths, so they are written at install time,
# when the prefix is known (`cmake --install --prefix` may change it).
set(VORNE_APPSTREAM_ID "org.vorne_menu.VorneMenu" CACHE STRING "The AppStream component id")
set(VORNE_SCREENSHOT_URL "" CACHE STRING
    "The web address docs/screens/ is published at; the AppStream metadata lists its screenshots when set")
file(GLOB vorne_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/*.6)
install(CODE "
  set(VORNE_VERSION \"${PROJECT_VERSION}\")
  set(VORNE_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(VORNE_OUT \"${CMAKE_BINARY_DIR}/installed-pages\")
  set(VORNE_MAN_PAGES \"${vorne_man_pages}\")
  set(VORNE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VORNE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(VORNE_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
  set(VORNE_APPSTREAM_ID \"${VORNE_APPSTREAM_ID}\")
  set(VORNE_SCREENSHOT_URL \"${VORNE_SCREENSHOT_URL}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/install-pages.cmake\")")
