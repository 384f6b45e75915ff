# Installation layout. The Debian package is built from debian/ (dpkg-buildpackage), which
# installs the same files under /usr.
#
#   cmake --install <build> --prefix <dir> [--strip]
#       bin/purgolix, share/man/man1/purgolix.1, share/doc/purgolix/examples/
include(GNUInstallDirs)

install(TARGETS purgolix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/purgolix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The example: a configuration, a word list, a clean and a rude letter and the notice
# that replaces a rude one. CMAKE_INSTALL_DOCDIR is share/doc/purgolix.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
