# The Debian package, made by CPack from the install rules (`make deb`).
# Built from the same build tree and install rules as `cmake --install`, so the
# package and a source install cannot drift apart, and no debian/ folder has to
# be kept in step with CMake by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemvo)
set(CPACK_PACKAGE_VENDOR Velkarn)
set(CPACK_PACKAGE_CONTACT "Velkarn <zemvo@velkarn.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drag-and-drop home network map with auto trace")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${ZEMVO_VENDOR_HOST}/brisvel/")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
Zemvo draws a map of a home network. Drag device icons onto the canvas and
link them, or let Auto trace fill the map from the computer's own subnet;
Check all marks devices online or offline. From a device, ping it, open an
SSH or Telnet session to it, or open its web page. The map, with each
device's passwords and notes, is kept between runs and exports to one JSON
file.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Library dependencies are read from the program itself by dpkg-shlibdeps and
# appended to the tools it runs: `ip` and `ping` for the scan and the probes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "iproute2, iputils-ping")
# xdg-open is the browser launcher's last resort; the update check and the
# usage report verify the server against the system's root certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
# SSH and Telnet sessions open in a terminal emulator.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator")

# The program in the package is stripped; its debug symbols go to a separate
# zemvo-dbgsym package beside it.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

include(CPack)
