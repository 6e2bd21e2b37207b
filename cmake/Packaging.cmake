# The Debian packages, one for each audience, built by `cpack -G DEB` in a tree configured
# with the prefix they install to (scripts/build-deb.sh): zeltrovan (the window),
# zeltrovan-batch (the command-line companion, without Qt) and python3-zeltrovan (the Python
# module). Every file is installed as part of one of the components window, batch and python.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeltrovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL batch)
if(ZELTROVAN_BUILD_UI)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
if(ZELTROVAN_BUILD_PYTHON)
    list(APPEND CPACK_COMPONENTS_ALL python)
endif()

# Each description: a summary line, then one paragraph of lines under 80 characters, which
# CPack indents.
set(zeltrovan_chain_text
    "ZELTROVAN reads a fixed-column text file of (time, value) readings, takes\n"
    "a finite-difference derivative, removes derivative outliers beyond three\n"
    "standard deviations and the derivative's mean, and scans 21 trial periods\n"
    "from 0.8 to 1.2 times a central period, or many periods evenly spaced in\n"
    "frequency.\n")
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
    "find periodic components in a measured time series\n" ${zeltrovan_chain_text}
    "This package holds the window, which shows the amplitude of each period as\n"
    "a bar chart; its texts are in Russian.")
string(CONCAT CPACK_DEBIAN_BATCH_DESCRIPTION
    "find periodic components in time series from the command line\n" ${zeltrovan_chain_text}
    "zeltrovan-batch runs the chain without a display, on one file or on many in\n"
    "parallel, for scripts, batch work and compute nodes.")
string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
    "find periodic components in time series from Python\n" ${zeltrovan_chain_text}
    "The Python module zeltrovan reads files into numpy arrays, runs the chain on\n"
    "arrays and surveys many files, giving zeltrovan-batch's numbers;\n"
    "zeltrovan.dask spreads a survey over a Dask cluster.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME zeltrovan)
set(CPACK_DEBIAN_BATCH_PACKAGE_NAME zeltrovan-batch)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zeltrovan)
# The window's users mostly want the command line too; it works without it.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "zeltrovan-batch (= ${PROJECT_VERSION})")
# The libraries come from the extension; the interpreter is the one it was built for, whose
# minor version names the extension's file.
if(ZELTROVAN_BUILD_PYTHON)
    find_package(Python COMPONENTS Interpreter REQUIRED)
    math(EXPR zeltrovan_python_next "${Python_VERSION_MINOR} + 1")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
        "python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}~), python3 (<< ${Python_VERSION_MAJOR}.${zeltrovan_python_next}), python3-numpy")
    # survey()'s DataFrame, the Dask survey and the progress bar; the module runs without them.
    set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-pandas)
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-distributed, python3-tqdm")
    set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELTROVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)
