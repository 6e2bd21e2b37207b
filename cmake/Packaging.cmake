# The Debian package, built by `cpack -G DEB` in a tree configured with the prefix it installs
# to (scripts/build-deb.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeltrovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find periodic components in a measured time series")
# One paragraph of lines under 80 characters; CPack indents them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ZELTROVAN reads a fixed-column text file of (time, value) readings, takes\n"
    "a finite-difference derivative, removes derivative outliers beyond three\n"
    "standard deviations and the derivative's mean, and scans 21 trial periods\n"
    "from 0.8 to 1.2 times a central period, showing the amplitude of each as\n"
    "a bar chart. The window and its texts are in Russian; zeltrovan-batch runs\n"
    "the same chain from the command line.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELTROVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)
