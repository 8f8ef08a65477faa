# The Debian package (cpack -G DEB in the build folder): the installed files under /usr, the
# dependencies worked out by dpkg-shlibdeps, and the copyright and changelog Debian expects in
# /usr/share/doc/telvix.
set(TELVIX_DEB_RELEASE 1)
set(TELVIX_DEB_VERSION ${PROJECT_VERSION}-${TELVIX_DEB_RELEASE})
string(TIMESTAMP TELVIX_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

configure_file(debian/copyright.in debian/copyright @ONLY)
configure_file(debian/changelog.in debian/changelog.Debian @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
    VERBATIM)
add_custom_target(telvix_debian_changelog ALL DEPENDS ${changelog})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvix)
set(CPACK_PACKAGE_VENDOR "Telvix developers")
set(CPACK_PACKAGE_CONTACT ${TELVIX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and configure a vehicle CAN-bus interface module")
set(CPACK_PACKAGE_DESCRIPTION
    "Telvix talks to a vehicle CAN-bus interface module attached over a serial
port, usually a USB virtual COM port. It checks each telemetry frame the
module sends, decodes it and shows every signal in one window: value fields,
status LEDs, dashboard lamps and a count of frames rejected by their CRC.
Its buttons read and write the module's program number, reset it and clear
its counters.

This package contains the window (telvix), telvix-cli, which decodes
captures and live ports into JSON Lines or CSV and sends commands without a
window, and telvix-sim, a virtual module on a pseudo-terminal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TELVIX_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TELVIX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET telvix)
    # Qt loads its platform plugins at run time, so dpkg-shlibdeps cannot see them.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
