# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/zandle, bin/zandle-doc
#   share/applications/<app id>.desktop         (Exec names the installed program)
#   share/icons/hicolor/<size>/apps/<app id>.*   (scalable SVG and the PNG sizes)
#   share/metainfo/<app id>.metainfo.xml
# The program needs nothing else at run time: its icons and its own translations are compiled in,
# and Qt's own translations (standard buttons and dialogs) come from Qt's installation.
include(GNUInstallDirs)

install(TARGETS zandle zandle-doc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(zandle_data ${CMAKE_SOURCE_DIR}/data)
set(zandle_icons ${zandle_data}/icons)
set(zandle_icon_root ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${zandle_icons}/zandle.svg DESTINATION ${zandle_icon_root}/scalable/apps RENAME ${ZANDLE_APP_ID}.svg)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${zandle_icons}/zandle-${size}.png DESTINATION ${zandle_icon_root}/${size}x${size}/apps
    RENAME ${ZANDLE_APP_ID}.png)
endforeach()

configure_file(${zandle_data}/zandle.metainfo.xml.in ${CMAKE_BINARY_DIR}/data/${ZANDLE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${ZANDLE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The desktop entry runs the program by its absolute path (a prefix such as ~/.local or /opt/zandle
# need not be on PATH). The prefix is known only when installing (`cmake --install --prefix`), so
# the entry is written then.
set(ZANDLE_EXEC "@ZANDLE_EXEC@")  # kept for the install step
configure_file(${zandle_data}/zandle.desktop.in ${CMAKE_BINARY_DIR}/data/${ZANDLE_APP_ID}.desktop.in @ONLY)
install(CODE "
  set(zandle_entry_template \"${CMAKE_BINARY_DIR}/data/${ZANDLE_APP_ID}.desktop.in\")
  set(zandle_entry_written \"${CMAKE_BINARY_DIR}/data/install/${ZANDLE_APP_ID}.desktop\")
  set(zandle_program_in_prefix \"${CMAKE_INSTALL_BINDIR}/zandle\")
  set(zandle_entry_destination \"${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")

# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME zandle)
set(CPACK_PACKAGE_VENDOR "The Zandle developers")
set(CPACK_PACKAGE_CONTACT "The Zandle developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop organiser: translucent glass fences for desktop files")
set(CPACK_PACKAGE_DESCRIPTION "Zandle puts fences on an X11 desktop: translucent glass panels above the file
manager's desktop icons that keep chosen files or mirror a folder live.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY zandle)
# Installed through DESTDIR, so that the install step sees the package's own prefix (/usr), which
# the desktop entry's Exec names, rather than the folder the package is assembled in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link, with the versions they need, come from dpkg-shlibdeps (dpkg-dev,
# part of build-essential); Qt loads two more things at run time: the X11 platform plugin, and, in
# a Chinese session, its own Chinese texts for the standard dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
