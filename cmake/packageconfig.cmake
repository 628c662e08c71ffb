# Read by CPack when it makes the package: the maintainer named in the
# environment (SUPPORTLIB_MAINTAINER="Name <address>") replaces the default.
if(DEFINED ENV{SUPPORTLIB_MAINTAINER})
  set(CPACK_PACKAGE_CONTACT "$ENV{SUPPORTLIB_MAINTAINER}")
endif()
