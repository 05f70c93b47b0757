# The libraries as a CMake package, and the Debian packages.
#
# `cmake --install BUILD --prefix DIR` installs, besides the tool:
#   DIR/include/orchard/...                 the public headers
#   DIR/lib/liborchard_*.a                  the static libraries
#   DIR/lib/cmake/orchard/                  find_package(orchard CONFIG): the
#                                           targets orchard::flag, orchard::grove,
#                                           ..., orchard_package(),
#                                           orchard_build_stamps() and
#                                           orchard_syslog_on_start_default()
#   DIR/lib/pkgconfig/orchard-*.pc          one pkg-config module a library
# (lib is CMAKE_INSTALL_LIBDIR: lib/x86_64-linux-gnu and the like on a
# Debian-family host, see the top-level CMakeLists.txt.) Only for the tree as
# the top-level project: `cpack -G DEB -B DIR --config BUILD/CPackConfig.cmake`
# makes two packages in DIR: varnlet (the tool, its manual page and schema)
# and liborchard-dev (everything above for developers).

include(CMakePackageConfigHelpers)

set(ORCHARD_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/orchard)

install(EXPORT orchardTargets NAMESPACE orchard:: DESTINATION ${ORCHARD_CMAKE_INSTALL_DIR}
        COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/orchardConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/orchardConfig.cmake
  INSTALL_DESTINATION ${ORCHARD_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/orchardConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/orchardConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/orchardConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/orchard_package.cmake
              ${PROJECT_SOURCE_DIR}/cmake/orchard_syslog_on_start_default.cmake
              ${PROJECT_SOURCE_DIR}/cmake/orchard_generated_source.cmake
        DESTINATION ${ORCHARD_CMAKE_INSTALL_DIR} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/build_stamps.cmake
        DESTINATION ${ORCHARD_CMAKE_INSTALL_DIR} RENAME orchard_build_stamps.cmake
        COMPONENT dev)
# The list of stamps that the function reads, beside it.
install(FILES ${PROJECT_SOURCE_DIR}/orchard/base/build/stamps.inc
        DESTINATION ${ORCHARD_CMAKE_INSTALL_DIR} RENAME orchard_build_stamps.inc
        COMPONENT dev)

# A parent project keeps its own CPack settings.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnlet)
set(CPACK_PACKAGE_VENDOR "orchard")
set(CPACK_PACKAGE_CONTACT "varnlet developers <varnlet@orchard.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME varnlet)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION devel)
# One text each (several arguments to set() would make a list, whose
# separators would open every line of the description): the summary line,
# then the long description, whose lines CPack indents itself.
set(CPACK_COMPONENT_TOOL_DESCRIPTION "test fixture that writes structured output
varnlet writes JSON lines to standard output and standard error in the
pattern a scenario names, for testing programs that consume them.")
# The tool links only the C library dynamically: dpkg-shlibdeps names it.
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborchard-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION "orchard base libraries for command-line tools (development files)
Flags with help and XML help, a start-up sequence, build stamps, a launch
logger and file check points, as static libraries with headers, a CMake
package and pkg-config modules.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libre2-dev, libutf8proc-dev, libfmt-dev, pkgconf | pkg-config")

include(CPack)
