# Installs the program as a desktop application under its application id (the one its autostart entry uses), and
# builds its Debian package with CPack: `cmake --install build` and `cpack -G DEB` in the build folder.
set(QUILL_APP_ID com.hollowreed.Quillmarsh)
set(QUILL_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)

install(TARGETS quillmarsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its sound module at this place relative to itself (Platform/InstallLayout).
install(TARGETS quillmarsh-sound LIBRARY DESTINATION ${QUILL_INSTALL_MODULEDIR})

# The desktop entry starts the installed program by its full path, known only when installing: the prefix may be
# chosen then (`cmake --install --prefix`, or /usr for the package).
install(CODE "
  set(QUILL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmarsh\")
  if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
    set(QUILL_INSTALLED_PROGRAM \"${CMAKE_INSTALL_BINDIR}/quillmarsh\")
  endif()
  configure_file(\"${QUILL_DESKTOP_DIR}/${QUILL_APP_ID}.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/desktop/${QUILL_APP_ID}.desktop\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/desktop/${QUILL_APP_ID}.desktop\")
")

install(FILES ${QUILL_DESKTOP_DIR}/${QUILL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The application icon, the one of the tray and the windows: the SVG as it is, and PNGs rendered from it at the sizes
# of the hicolor theme. It keeps the name the autostart entry gives it.
set(QUILL_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/quillmarsh.svg)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(QUILL_ICON_PNGS "")
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/quillmarsh.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${QUILL_ICON_SVG}
    DEPENDS ${QUILL_ICON_SVG} VERBATIM)
  list(APPEND QUILL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quill_icons ALL DEPENDS ${QUILL_ICON_PNGS})
install(FILES ${QUILL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package. Its dependencies are those dpkg-shlibdeps computes from the program and the module.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VENDOR Hollowreed)
set(CPACK_PACKAGE_CONTACT "Hollowreed")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Move files into your favourite folders by drag and drop")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmarsh lives in the system tray and keeps a small floating panel of tiles: folder tiles, shelves that park files, and script tiles. Files dragged or pasted onto a tile are copied or moved there with progress.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
