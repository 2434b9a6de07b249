# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh builds and runs it).
# The program, its .desktop entry and icon, and the help pages; the libraries it links are found
# by dpkg-shlibdeps, the parts it only loads at run time are named here.
include(GNUInstallDirs)
install(TARGETS tarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarvo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tarvo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The program shows its help from a copy built into it; these are the same pages to read in a
# browser.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvo/ayuda)

set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR Velmira)
set(CPACK_PACKAGE_CONTACT "Velmira <soporte@velmira.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Punto de venta para el comercio")
set(CPACK_PACKAGE_DESCRIPTION
    "Mostrador de ventas con lector de códigos y balanza, tickets, facturas, presupuestos y
remitos, informe de ventas diarias y mantenimiento de artículos y clientes, sobre una base de
datos Firebird.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvo)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's Firebird driver, the embedded
# engine that opens DATOS.GDB without a server, and the SVG loader for the menu icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-ibase, firebird3.0-server-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6svg6, cups")
include(CPack)
