# The Debian package for lab machines, built by scripts/package with CPack
# from this build tree: headers, the static library and the console stubs,
# the CMake package, the pkg-config files, buildlexicon, the starter with
# supportlib-new, the commands' manual pages, the API reference and the
# examples' sources under /usr/share/doc/supportlib-dev, and the licence
# and the changelog where Debian's tools look for them.

include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/supportlib-dev/examples
  PATTERN starter EXCLUDE)
# The starter, which students copy with supportlib-new, lies outside
# /usr/share/doc, which minimal images leave empty.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/starter/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/supportlib/starter)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/supportlib-new DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/supportlib-dev)

# supportlib_gzip(<source> <compressed>): compresses a file as Debian wants
# its changelogs and manual pages, at the most and without name or time, so
# that the same source gives the same bytes.
function(supportlib_gzip source compressed)
  get_filename_component(folder ${compressed} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND gzip -9n INPUT_FILE ${source} OUTPUT_FILE ${compressed}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
supportlib_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/supportlib-dev)
# The API reference (docs/api) registered with the system's documentation
# index.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/doc-base
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME supportlib-dev)
# The library and the console stubs lose their debug information and the
# compiler's notes when the package is made (CPack strips), which keeps
# every program built on them small; a failure's place tells the library's own calls by their symbols,
# which stay.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  foreach(object libsupportlib.a supportlib/console-stubs.o)
    execute_process(COMMAND ${CMAKE_STRIP} --strip-debug --remove-section=.comment
      --enable-deterministic-archives
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/\${object}\"
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"strip could not remove the debug information of \${object}\")
    endif()
  endforeach()
endif()")
# The lintian tags that the package keeps, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME supportlib-dev)
# A manual page for each installed command.
foreach(command buildlexicon supportlib-new supportlib-grade)
  supportlib_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${command}.1 ${PROJECT_BINARY_DIR}/man/${command}.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/man/${command}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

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
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SUPPORTLIB_DEBIAN_REVISION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "support library for people learning to program in C++")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A program supplies int Main(); the library runs it in a console window of\n\
its own or in the terminal, and gives it errors, string conversions,\n\
bounds-checked collections, a word list, a tokenizer, geometry, events,\n\
a graphics window and sound. Use it with find_package(supportlib) or\n\
pkg-config (supportlib, supportlib-console-stubs).")
# The maintainer's name and address: SUPPORTLIB_MAINTAINER when the package
# is made (packageconfig.cmake), otherwise this one.
set(CPACK_PACKAGE_CONTACT "supportlib maintainers <supportlib@example.org>")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/packageconfig.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The libraries that buildlexicon loads (the C and C++ libraries, Qt) join
# the dependencies as dpkg-shlibdeps finds them; buildlexicon is stripped.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
