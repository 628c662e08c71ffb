# The Debian package for lab machines, built by scripts/package with CPack
# from this build tree: headers, the static library and the console stubs,
# the CMake package, the pkg-config files, buildlexicon, and the examples'
# sources under /usr/share/doc/supportlib-dev/examples.

include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/supportlib-dev/examples)

# What programs built on the library need on the machine, one package a line:
# the compiler and build tools, Qt 6 Widgets (its X11 and offscreen platform
# plugins come with it), GStreamer with the plugins that play WAV, Ogg, FLAC
# and MP3 and reach the sound device or server, elfutils' libdw, which reads
# a failing program's lines when it fails, and the fonts that the font
# table and the console name. Xvfb and the other tools of the tests are not
# among them.
set(supportlibDebianDepends
  "g++ | c++-compiler"
  cmake
  pkg-config
  qt6-base-dev
  libgstreamer1.0-dev
  libdw1
  gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good
  gstreamer1.0-alsa
  gstreamer1.0-pulseaudio
  fonts-dejavu-core
  fonts-dejavu-extra
  fonts-liberation2
)
list(JOIN supportlibDebianDepends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME supportlib-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "support library for people learning to program in C++")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A program supplies int Main(); the library runs it in a console window of\n\
its own or in the terminal, and gives it errors, string conversions,\n\
bounds-checked collections, a word list, a tokenizer, geometry, events,\n\
a graphics window and sound. Use it with find_package(supportlib) or\n\
pkg-config (supportlib, supportlib-console-stubs).")
set(CPACK_PACKAGE_CONTACT "supportlib maintainers <supportlib@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
