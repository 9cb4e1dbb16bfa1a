# The Debian package (`make package`, or `cpack --config CPackConfig.cmake` in a build tree): the installed tree of
# cmake/TavroInstall.cmake, stripped, with its dependencies from dpkg-shlibdeps and the removal step
# (packaging/postrm.in) that deletes each user's data on purge only, as the uninstaller's "--uninstall-delete"
# does: the script is made here with the names that rule removes from a models folder of the user's own, printed
# by tavro_uninstall_names from the program's own code.
include_guard(GLOBAL)

add_executable(tavro_uninstall_names "${TAVRO_PACKAGING_DIR}/uninstall_names.cpp")
target_link_libraries(tavro_uninstall_names PRIVATE tavro_options tavro_app_core)
set(TAVRO_POSTRM "${TAVRO_PACKAGING_OUT}/deb/postrm")
add_custom_command(
  OUTPUT "${TAVRO_POSTRM}"
  COMMAND "${CMAKE_COMMAND}" -D "NAMES_PROGRAM=$<TARGET_FILE:tavro_uninstall_names>"
          -D "TEMPLATE=${TAVRO_PACKAGING_DIR}/postrm.in" -D "OUTPUT=${TAVRO_POSTRM}"
          -P "${CMAKE_SOURCE_DIR}/cmake/TavroPostrm.cmake"
  DEPENDS tavro_uninstall_names "${TAVRO_PACKAGING_DIR}/postrm.in" "${CMAKE_SOURCE_DIR}/cmake/TavroPostrm.cmake"
  COMMENT "Writing the package's removal step"
  VERBATIM)
add_custom_target(tavro_postrm ALL DEPENDS "${TAVRO_POSTRM}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tavro")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tavro")
set(CPACK_PACKAGE_CONTACT "${TAVRO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "live captions and translations of speech")
# Debian's lines: at most 80 characters each.
set(CPACK_PACKAGE_DESCRIPTION "Tavro turns speech into live captions, translations and spoken output for
meetings, videos and your own speech, in Korean, English, Japanese, Chinese and
Spanish. It recognises speech with local neural models and translates finished
lines with a local language model.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Relative to the package's staging folder, where dpkg-shlibdeps runs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${TAVRO_INSTALL_PRIVATE_DIR}")
# What the program needs at run time that no library link shows: Qt's X11 platform plugin; the administrator's
# prompt for installing an update and the desktop's opener for files and addresses.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${TAVRO_POSTRM}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
