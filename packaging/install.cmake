# What `cmake --install` (and so `make install` and the Debian package) puts in
# place: the program, its desktop entry, its icons and its AppStream metainfo.
# Only the shipped program is installed; the automation build, the harness and
# the test programs have no install rule and stay in the build folder.
include(GNUInstallDirs)

set(ZEMVO_APP_ID com.velkarn.zemvo)

install(TARGETS zemvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ZEMVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon theme finds the program's icon by the application identifier.
foreach(size 16 24 32 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/zemvo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ZEMVO_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/zemvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ZEMVO_APP_ID}.svg)

configure_file(${CMAKE_SOURCE_DIR}/packaging/${ZEMVO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${ZEMVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${ZEMVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
