# Every outside library the project links, found once here.
find_package(Qt5 5.15 REQUIRED COMPONENTS
    Core Gui Widgets Network Sql Xml Test TextToSpeech X11Extras WebKit WebKitWidgets Svg DBus)
# The browser helper alone shows outside pages with QtWebEngine.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebEngineWidgets PrintSupport)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
find_package(Threads REQUIRED)
# Compressed replies are inflated by the engine itself, a piece at a time.
find_package(ZLIB REQUIRED)
find_package(X11 REQUIRED)

# QuaZip ships a CMake package on Debian 12 under several names over time.
find_package(QuaZip5 QUIET)
if(TARGET QuaZip::QuaZip)
    set(ONDAVIA_QUAZIP QuaZip::QuaZip)
else()
    find_path(QUAZIP_INCLUDE_DIR NAMES quazip.h PATH_SUFFIXES quazip5 QuaZip-Qt5-1.3/quazip quazip)
    find_library(QUAZIP_LIBRARY NAMES quazip5 quazip1-qt5 quazip)
    if(NOT QUAZIP_INCLUDE_DIR OR NOT QUAZIP_LIBRARY)
        message(FATAL_ERROR "QuaZip for Qt 5 not found (install libquazip5-dev)")
    endif()
    add_library(ondavia_quazip INTERFACE)
    target_include_directories(ondavia_quazip INTERFACE ${QUAZIP_INCLUDE_DIR})
    target_link_libraries(ondavia_quazip INTERFACE ${QUAZIP_LIBRARY})
    set(ONDAVIA_QUAZIP ondavia_quazip)
endif()

find_package(Qt5Keychain QUIET)
if(TARGET qt5keychain)
    set(ONDAVIA_KEYCHAIN qt5keychain)
else()
    find_library(QTKEYCHAIN_LIBRARY NAMES qt5keychain)
    find_path(QTKEYCHAIN_INCLUDE_DIR NAMES qt5keychain/keychain.h)
    add_library(ondavia_keychain INTERFACE)
    target_include_directories(ondavia_keychain INTERFACE ${QTKEYCHAIN_INCLUDE_DIR})
    target_link_libraries(ondavia_keychain INTERFACE ${QTKEYCHAIN_LIBRARY})
    set(ONDAVIA_KEYCHAIN ondavia_keychain)
endif()

# Qt's test module names the build folder in every suite's flags
# (QT_TESTCASE_BUILDDIR, a fallback of QFINDTESTDATA, which the suites do not
# use); without it a clone in another folder compiles the same suite objects
# and the compiler cache serves them.
get_target_property(ondavia_test_defs Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(ondavia_test_defs)
    list(FILTER ondavia_test_defs EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
    set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ondavia_test_defs}")
endif()
