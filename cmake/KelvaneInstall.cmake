# The installable build: what `cmake --install` puts under a prefix, the Debian package made of it
# (`cpack -G DEB` in the build folder), and what a build without tests leaves out.
#
# The layout is fixed, because the programs find their files from their own folder (with no
# --package or --content they look at ../share/kelvane/package and ../share/kelvane/server):
#   bin/kelvane, bin/kelvane-server
#   share/kelvane/package           the game's read-only package
#   share/kelvane/server            the content tree the server serves (level and race packs)
#   share/doc/kelvane               README.md, CONTRIBUTING.md and docs/
#   lib/systemd/system/kelvane-server.service   (installed, never enabled)
#   lib/systemd/system/kelvane-server@.service  several processes on ports, behind nginx (the same)
#   share/kelvane/nginx/kelvane.conf            nginx in front of them (docs/deployment.md)
# Installing to /usr/local or a folder of one's own works the same; the Debian package uses /usr.

# A build without tests builds the game, the server and the content tools the content needs, no
# more: the developer programs (engine demo, soak, load driver, showcase, JVM bridge) stay buildable
# by name (`cmake --build build --target kelvane-soak`) but are no part of `all`. The benchmarks, when
# on, still pull in what they link.
# A build that makes no content of its own (reused with KELVANE_CONTENT_DIR, or none) leaves the
# content tools out as well.
if(NOT KELVANE_BUILD_TESTS)
  set(_not_in_all kelvane-demo kelvane_engine_demo kelvane-soak kelvane-load kelvane_server_load uishowcase
    kelvane_jni)
  if(KELVANE_CONTENT_DIR OR NOT KELVANE_BUILD_CONTENT)
    list(APPEND _not_in_all uigen uigen_core levelgen levelgen_core levelcheck levelcheck_core levelkit)
  endif()
  foreach(_t ${_not_in_all})
    if(TARGET ${_t})
      set_property(TARGET ${_t} PROPERTY EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endif()

install(TARGETS kelvane kelvane-server RUNTIME DESTINATION bin)

# The content is generated into (or reused from) KELVANE_PACKAGE_DIR and KELVANE_SERVER_DIR; a build
# with no content of its own installs none.
install(DIRECTORY ${KELVANE_PACKAGE_DIR}/ DESTINATION share/kelvane/package OPTIONAL)
install(DIRECTORY ${KELVANE_SERVER_DIR}/ DESTINATION share/kelvane/server OPTIONAL)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md
        ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/kelvane)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION share/doc/kelvane/docs)

# The server as a system service: its own user (made when it starts), its database and activity
# files in /var/lib/kelvane-server, its options from /etc/default/kelvane-server. The package
# installs it without enabling it: `systemctl enable --now kelvane-server` starts it. The unit is
# written when it is installed, so that it names the program under the prefix installed to (for the
# Debian package, /usr).
set(_unit ${PROJECT_BINARY_DIR}/packaging/kelvane-server.service)
install(CODE "set(KELVANE_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/kelvane-server\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/kelvane-server.service.in\" \"${_unit}\" @ONLY)")
install(FILES ${_unit} DESTINATION lib/systemd/system)
# Several processes behind nginx: the templated unit (one instance per port) and nginx's configuration.
set(_units ${PROJECT_BINARY_DIR}/packaging/kelvane-server@.service)
install(CODE "set(KELVANE_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/kelvane-server\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/kelvane-server@.service.in\" \"${_units}\" @ONLY)")
install(FILES ${_units} DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/nginx/kelvane.conf DESTINATION share/kelvane/nginx)

# The Debian package: one package with the game, the server, the content and the docs; its library
# dependencies come from dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "Kelvane")
set(CPACK_PACKAGE_CONTACT "Kelvane maintainers <maintainers@kelvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spot-the-difference game, with its game server")
set(CPACK_PACKAGE_DESCRIPTION "Two pictures side by side: tap the differences before the countdown runs
out. 600 levels in chapters, nine special modes in a weekly race, a daily lucky
draw, a collection album and three save slots.
.
Includes kelvane-server, the game's web services and content tree, with a
systemd service that is installed but not enabled.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The pictures and packs are compressed already: zstd on every core keeps the package build to
# seconds (dpkg reads zstd since Debian 12). Most of the rest is dpkg-shlibdeps' scan of each file.
set(CPACK_DEBIAN_COMPRESSION_TYPE zstd)
set(CPACK_THREADS 0)
set(CPACK_STRIP_FILES ON)
include(CPack)
