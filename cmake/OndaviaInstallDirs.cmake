# Where an installation keeps the programs, their private libraries and the
# files they read: <prefix>/bin, <prefix>/<libdir>/ondavia and
# <prefix>/share/ondavia. The programs find both relative to their own folder
# (the libraries through their RUNPATH, the files through
# ONDAVIA_SHIPPED_FILES_FROM_BIN), so any prefix works, a package's as well as
# a scratch folder's.
include(GNUInstallDirs)
set(ONDAVIA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/ondavia)
set(ONDAVIA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/ondavia)
file(RELATIVE_PATH ONDAVIA_LIBDIR_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ONDAVIA_INSTALL_LIBDIR})
file(RELATIVE_PATH ONDAVIA_DATADIR_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ONDAVIA_INSTALL_DATADIR})
