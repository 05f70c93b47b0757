# What ships with the tool, and where `cmake --install BUILD --prefix DIR`
# puts it:
#   DIR/bin/varnlet                                   the tool
#   DIR/bin/varnlet-record                            its recorder of transcripts
#   DIR/share/varnlet/output-message.schema.json      JSON Schema of one output line
#   DIR/share/varnlet/replay-transcript.schema.json   JSON Schema of one transcript line
#   DIR/share/man/man1/varnlet.1                      the tool's manual page
#   DIR/share/man/man1/varnlet-record.1               the recorder's manual page
# (bin, share and share/man follow GNUInstallDirs.) Also adds the folders of
# the schema and the manual pages, with their tests, and a test of the layout.
# Included from the top-level CMakeLists.txt after tools/, so that the
# varnlet target exists.

include(GNUInstallDirs)

add_subdirectory(${PROJECT_SOURCE_DIR}/schema)
add_subdirectory(${PROJECT_SOURCE_DIR}/doc)

set(ORCHARD_SCHEMA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/varnlet)

install(TARGETS varnlet varnlet-record RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/schema/output-message.schema.json
              ${PROJECT_SOURCE_DIR}/schema/replay-transcript.schema.json
        DESTINATION ${ORCHARD_SCHEMA_INSTALL_DIR} COMPONENT tool)
install(FILES ${PROJECT_SOURCE_DIR}/doc/varnlet.1 ${PROJECT_SOURCE_DIR}/doc/varnlet-record.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)

if(ORCHARD_BUILD_TESTS)
  add_test(NAME install.layout
    COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DBINDIR=${CMAKE_INSTALL_BINDIR}
            -DSCHEMADIR=${ORCHARD_SCHEMA_INSTALL_DIR}
            -DMANDIR=${CMAKE_INSTALL_MANDIR}
            -DINCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR}
            -DTESTING_COMPONENT=$<IF:$<BOOL:${ORCHARD_INSTALL}>,orchard/base/flag_testing,>
            -P ${PROJECT_SOURCE_DIR}/cmake/install_check.cmake)
endif()
