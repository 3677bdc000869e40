# How the game installs (`cmake --install`) and the packages CPack makes from that: laid out as
# Debian lays out games. Under the prefix:
#   games/glowhop                          the program
#   share/games/glowhop/Files/{Common,284} its data, read-only: a copy of the run tree's data
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man6, share/doc/glowhop
# Nothing installed names an absolute path: the program finds its data relative to itself
# (../share/games/glowhop), so one tree works under /usr, /usr/local, /opt/glowhop or wherever
# an archive is unpacked.
#
# Three components: `game` (everything but the fonts), `portable` (copies of the fonts with their
# copyright files, and the licence) and `debian` (links to the fonts of Debian's font packages,
# which the package depends on, and the Debian changelog). A plain install and the .tar.gz take
# game and portable; the .deb takes game and debian (dist/cpack-options.cmake), since Debian wants
# a font another package provides to be used from there rather than copied.
include(GNUInstallDirs)

set(GLOWHOP_INSTALL_GAMESDIR "games" CACHE STRING
  "Folder of the program under the install prefix, one level down (games or bin): the program looks for its data in ../share/games/glowhop from there")
if(NOT GLOWHOP_INSTALL_GAMESDIR MATCHES "^[A-Za-z0-9_][A-Za-z0-9._-]*$")
  message(FATAL_ERROR "GLOWHOP_INSTALL_GAMESDIR must be one folder name under the prefix (games, bin)")
endif()
set(GLOWHOP_PACKAGE_MAINTAINER "Glowhop developers <glowhop@example.invalid>" CACHE STRING
  "Maintainer field of the Debian package and its changelog: NAME <ADDRESS>")
if(NOT GLOWHOP_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "GLOWHOP_PACKAGE_MAINTAINER must read NAME <ADDRESS>")
endif()
# The desktop entry's and the AppStream component's id: a reverse domain name. The project has no
# domain of its own yet, so these stand in the reserved example.org.
set(GLOWHOP_APP_ID "org.example.glowhop")
set(GLOWHOP_SCREENSHOT_URL "https://example.org/glowhop/screenshots")

# The program looks for exactly this folder beside its own; the rest follows GNUInstallDirs.
set(DATA_DESTINATION share/games/glowhop)
set(DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/glowhop)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(READ_ONLY_FILE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The release: its number is the project's, its Debian revision and date those of the newest
# entry of dist/changelog.in, which must be for this version (so a new version needs an entry).
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/changelog.in CHANGELOG_LINES)
list(GET CHANGELOG_LINES 0 CHANGELOG_HEAD)
string(REPLACE "." "\\." VERSION_PATTERN "${PROJECT_VERSION}")
if(NOT CHANGELOG_HEAD MATCHES "^glowhop \\(${VERSION_PATTERN}-([0-9]+)\\) ")
  message(FATAL_ERROR "dist/changelog.in must begin with an entry for ${PROJECT_VERSION}")
endif()
set(GLOWHOP_DEBIAN_REVISION ${CMAKE_MATCH_1})
set(GLOWHOP_RELEASE_DATE "")
foreach(line ${CHANGELOG_LINES})
  if(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month 0${month})
    endif()
    if(day LESS 10)
      set(day 0${day})
    endif()
    if(month GREATER 0)
      set(GLOWHOP_RELEASE_DATE ${year}-${month}-${day})
    endif()
    break()
  endif()
endforeach()
if(NOT GLOWHOP_RELEASE_DATE MATCHES "^[0-9]+-[01][0-9]-[0-3][0-9]$")
  message(FATAL_ERROR "dist/changelog.in: the newest entry's trailer line has no date")
endif()

# The files made from dist/: the AppStream entry, and the manual page and the changelog
# compressed as Debian installs them (gzip -n: no name or time inside, the same bytes every build).
set(DIST_OUT ${CMAKE_BINARY_DIR}/dist)
configure_file(${CMAKE_SOURCE_DIR}/dist/glowhop.metainfo.xml.in
  ${DIST_OUT}/${GLOWHOP_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/glowhop.6.in ${DIST_OUT}/glowhop.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${DIST_OUT}/changelog.Debian @ONLY)
set(DIST_COMPRESSED)
foreach(name glowhop.6 changelog.Debian)
  add_custom_command(OUTPUT ${DIST_OUT}/gz/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_OUT}/gz
    COMMAND ${CMAKE_COMMAND} -E copy ${DIST_OUT}/${name} ${DIST_OUT}/gz/${name}
    COMMAND gzip -9nf ${DIST_OUT}/gz/${name}
    DEPENDS ${DIST_OUT}/${name} VERBATIM)
  list(APPEND DIST_COMPRESSED ${DIST_OUT}/gz/${name}.gz)
endforeach()
add_custom_target(dist_files ALL DEPENDS ${DIST_COMPRESSED})

# The program and its data. Only the data goes: the run tree may also hold a player's files
# (Setup.ini, Debug.txt, screenshots, nuscores.dat and its copies, crash.dat) and the build's
# markers, so the files are chosen by kind rather than copied whole.
install(TARGETS glowhop RUNTIME DESTINATION ${GLOWHOP_INSTALL_GAMESDIR} COMPONENT game)
install(DIRECTORY ${COMMON_DIR} ${GAME_DIR}
  DESTINATION ${DATA_DESTINATION}/Files COMPONENT game
  FILE_PERMISSIONS ${READ_ONLY_FILE}
  DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}
  FILES_MATCHING PATTERN "*.png" PATTERN "*.wav" REGEX "/284/music/[^/]+\\.ini$")
install(FILES dist/glowhop.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications
  RENAME ${GLOWHOP_APP_ID}.desktop COMPONENT game)
install(FILES ${DIST_OUT}/${GLOWHOP_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo COMPONENT game)
install(FILES ${DIST_OUT}/gz/glowhop.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES dist/copyright DESTINATION ${DOC_DESTINATION} COMPONENT game)
# The icons assetgen draws (the `icons` target); a build without them installs none.
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons
  COMPONENT game OPTIONAL
  FILE_PERMISSIONS ${READ_ONLY_FILE}
  DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}
  FILES_MATCHING PATTERN "glowhop.png" PATTERN "glowhop.svg")

# The fonts, copied, with their copyright files; and the licence.
set(FONT_PACKAGES)
foreach(font ${FONT_FILES})
  get_filename_component(name ${font} NAME)
  install(FILES ${COMMON_DIR}/${name} DESTINATION ${DATA_DESTINATION}/Files/Common
    COMPONENT portable)
endforeach()
foreach(pair ${FONT_LICENCES})
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 source)
  list(GET parts 1 name)
  install(FILES ${COMMON_DIR}/${name} DESTINATION ${DATA_DESTINATION}/Files/Common
    COMPONENT portable)
  if(source MATCHES "^/usr/share/doc/([^/]+)/copyright$")
    list(APPEND FONT_PACKAGES ${CMAKE_MATCH_1})
  endif()
endforeach()
install(FILES LICENSE DESTINATION ${DOC_DESTINATION} COMPONENT portable)

# The Debian package's fonts: relative links from the data to Debian's font packages' files, the
# prefix being /usr there. Only installed when asked for by name (the .deb does).
foreach(font ${FONT_FILES})
  get_filename_component(name ${font} NAME)
  file(RELATIVE_PATH target /usr/${DATA_DESTINATION}/Files/Common ${font})
  install(CODE "
    set(folder \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${DATA_DESTINATION}/Files/Common\")
    file(MAKE_DIRECTORY \"\${folder}\")
    message(STATUS \"Installing: \${folder}/${name} -> ${target}\")
    file(CREATE_LINK \"${target}\" \"\${folder}/${name}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${DATA_DESTINATION}/Files/Common/${name}\")"
    COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()
install(FILES ${DIST_OUT}/gz/changelog.Debian.gz DESTINATION ${DOC_DESTINATION}
  COMPONENT debian EXCLUDE_FROM_ALL)

# The packages: scripts/package makes both from a Release build.
set(CPACK_PACKAGE_NAME glowhop)
set(CPACK_PACKAGE_VENDOR "The Glowhop developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "neon platform game: run, jump and throw through four worlds")
set(CPACK_PACKAGE_FILE_NAME glowhop-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/dist/cpack-options.cmake)
set(CPACK_GLOWHOP_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GLOWHOP_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLOWHOP_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${FONT_PACKAGES}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A single-player 2D platform game drawn in glowing neon: additive sprites and
text over drifting stars and light stripes. A hero runs, jumps and throws
flower stars, ice grass and capture spheres through four levels per
difficulty, each ending in a boss. Captured enemies become hats that grant
powers; apples and the letters of CREDIT buy lives and continues. Generative
music, key and joystick bindings and a local high-score table round it off.")
include(CPack)
