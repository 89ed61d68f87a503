# Installs the program as a desktop application under its application id (the one its autostart entry uses), and
# builds its Debian packages with CPack: `cmake --install build` and `cpack -G DEB` in the build folder. Two
# components make two packages: "program" (quillmarsh) and "sound" (quillmarsh-sound, the sound module, which alone
# needs Qt Multimedia; without it the program plays no sound and says so in one log line).
set(QUILL_APP_ID com.hollowreed.Quillmarsh)
set(QUILL_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

# The maintainer's address is the product's support address.
file(READ ${CMAKE_SOURCE_DIR}/resources/product/product.json QUILL_PRODUCT_JSON)
string(JSON QUILL_SUPPORT_EMAIL GET "${QUILL_PRODUCT_JSON}" supportEmail)
set(QUILL_MAINTAINER "Hollowreed <${QUILL_SUPPORT_EMAIL}>")
execute_process(COMMAND date -u -R -d ${QUILL_RELEASE_DATE} OUTPUT_VARIABLE QUILL_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

install(TARGETS quillmarsh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its sound module at this place relative to itself (Platform/InstallLayout).
install(TARGETS quillmarsh-sound LIBRARY DESTINATION ${QUILL_INSTALL_MODULEDIR} COMPONENT sound)
# A stripped install (`make install`, the packages) also drops the compiler's notes (.comment), as Debian strips the
# binaries of its own packages.
foreach(installed IN ITEMS "program|${CMAKE_INSTALL_BINDIR}/quillmarsh"
                           "sound|${QUILL_INSTALL_MODULEDIR}/libquillmarsh-sound.so")
  string(REPLACE "|" ";" installed "${installed}")
  list(GET installed 0 component)
  list(GET installed 1 path)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endforeach()

# The manual page, and each package's copyright and change log, compressed as Debian keeps them (gzip -9n: no name
# or time stamp inside, so a rebuild gives the same bytes).
find_program(GZIP gzip REQUIRED)
set(QUILL_DOC_FILES "")
foreach(source IN ITEMS man/quillmarsh.1 package/changelog package/copyright)
  get_filename_component(name ${source} NAME)
  configure_file(${CMAKE_SOURCE_DIR}/resources/${source}.in ${CMAKE_BINARY_DIR}/doc/${name} @ONLY)
  if(NOT name STREQUAL "copyright")
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${name}.gz
      COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/doc/${name}
      DEPENDS ${CMAKE_BINARY_DIR}/doc/${name} VERBATIM)
    list(APPEND QUILL_DOC_FILES ${CMAKE_BINARY_DIR}/doc/${name}.gz)
  endif()
endforeach()
add_custom_target(quill_docs ALL DEPENDS ${QUILL_DOC_FILES})
install(FILES ${CMAKE_BINARY_DIR}/doc/quillmarsh.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(QUILL_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/doc/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${QUILL_PACKAGE_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmarsh COMPONENT program)
install(FILES ${QUILL_PACKAGE_DOCS} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmarsh-sound COMPONENT sound)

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

# The metadata, with the release entry of this version.
configure_file(${QUILL_DESKTOP_DIR}/${QUILL_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${QUILL_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${QUILL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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

# The Debian packages, in a folder of their own: quillmarsh and quillmarsh-sound. Their Depends are those
# dpkg-shlibdeps computes from the program and from the module; the sound package also needs the program of its own
# version, and the program recommends it and xdg-utils (a tile's tap opens its folder through xdg-open where no file
# manager answers over D-Bus).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmarsh)
set(CPACK_PACKAGE_VENDOR Hollowreed)
set(CPACK_PACKAGE_CONTACT "${QUILL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Compressed as Debian's own packages are.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME quillmarsh)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "quillmarsh-sound, xdg-utils")
# The first line is the summary; the others are wrapped below 80 columns, as dpkg shows them.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "Move files into your favourite folders by drag and drop
Quillmarsh lives in the system tray and keeps a small floating panel of
tiles: folder tiles, shelves that park files, and script tiles. Files
dragged or pasted onto a tile are copied or moved there with progress.")
set(CPACK_DEBIAN_SOUND_PACKAGE_NAME quillmarsh-sound)
set(CPACK_DEBIAN_SOUND_PACKAGE_DEPENDS "quillmarsh (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SOUND_DESCRIPTION "Sound playback for Quillmarsh
The sound back end of Quillmarsh, which plays the chime built into the
program when a copy or a move ends and another sound when it fails. It
needs Qt Multimedia; without this package Quillmarsh plays no sound.")
# Packed again from the same sources, the packages are the same bytes: every time in them is SOURCE_DATE_EPOCH, which
# the packing takes from the environment, else from the last commit, else from the release date (a source tree
# without its history), when it runs.
execute_process(COMMAND date -u -d ${QUILL_RELEASE_DATE} +%s OUTPUT_VARIABLE QUILL_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "@CMAKE_SOURCE_DIR@" log -1 --format=%ct OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch @QUILL_RELEASE_EPOCH@)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
