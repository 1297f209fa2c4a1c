# What a Debian user looks for beside the program: the manual page, the copyright and the
# changelog under /usr/share/doc, and the AppStream metainfo that software centres read.

# The manual page is written in scdoc, plain text that is cheap to keep with the options.
find_program(SCDOC_PROGRAM scdoc REQUIRED)
set(manpage ${CMAKE_CURRENT_BINARY_DIR}/${QUELLON_APP_ID}.1)
add_custom_command(OUTPUT ${manpage}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/write-manpage ${SCDOC_PROGRAM}
        ${CMAKE_CURRENT_SOURCE_DIR}/${QUELLON_APP_ID}.1.scd ${CMAKE_CURRENT_SOURCE_DIR}/changelog
        ${manpage}
    DEPENDS write-manpage ${QUELLON_APP_ID}.1.scd changelog
    COMMENT "Writing the manual page" VERBATIM)

# Debian wants both compressed, without a name or a time inside, so builds are reproducible.
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${QUELLON_APP_ID}.1.gz
    ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
foreach(source ${manpage} ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${source} ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        DEPENDS ${source} VERBATIM)
endforeach()
add_custom_target(quellon_documents ALL DEPENDS ${compressed})

# Software centres find the program under a reverse-DNS name; it launches the desktop entry.
set(QUELLON_METAINFO_ID example.c_seed_ce902de0.quellon_debug_terminal)
set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${QUELLON_METAINFO_ID}.metainfo.xml)
configure_file(${QUELLON_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${QUELLON_APP_ID}.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
