# Read by CPack for each package it makes (CPACK_PROJECT_CONFIG_FILE): which install components
# each one holds (see dist/install.cmake). The .deb links to Debian's font packages and carries the
# Debian changelog; the .tar.gz, unpacked anywhere, carries the fonts and the licence itself.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(components game debian)
else()
  set(components game portable)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component ${components})
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_GLOWHOP_BUILD_DIR}" Glowhop ${component} /)
endforeach()
