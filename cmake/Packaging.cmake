# Installation layout and the Debian package.
#
#   cmake --install <build> --prefix <dir>   bin/purgolix, share/man/man1/purgolix.1,
#                                            share/doc/purgolix/ (the example files)
#   cpack --config <build>/CPackConfig.cmake -G DEB
include(GNUInstallDirs)

install(TARGETS purgolix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/purgolix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The example: a configuration, a word list, a clean and a rude letter and the notice
# that replaces a rude one. CMAKE_INSTALL_DOCDIR is share/doc/purgolix.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME purgolix)
set(CPACK_PACKAGE_VENDOR "Purgolix developers")
set(CPACK_PACKAGE_CONTACT "Purgolix developers <purgolix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen a text file for bad words and replace it on a hit")
set(CPACK_PACKAGE_DESCRIPTION [=[
Purgolix screens one text file in the current directory for any word of
a list (BADWORDS.CTL) with a plain, case-blind substring search. When a
word occurs, the file is replaced by a copy of a prepared replacement
file. Its first run asks for the two file names and writes PURGOLIX.CFG;
every later run screens once and ends. File names are DOS names (8.3
parts, case-blind) on the Linux file system.]=])
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME purgolix)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# A static binary (PURGOLIX_STATIC) needs no shared library. A dynamic one's dependencies are
# read off the binary when dpkg-shlibdeps (dpkg-dev) and file(1) are there; otherwise the two
# libraries it links are named by hand.
find_program(PURGOLIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(PURGOLIX_FILE_PROGRAM file)
if(PURGOLIX_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
elseif(PURGOLIX_DPKG_SHLIBDEPS AND PURGOLIX_FILE_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6")
endif()

include(CPack)
