# What a Debian user looks for beside the program: the manual page, the copyright and the
# changelog under /usr/share/doc, and the AppStream metainfo that software centres read.

# The manual pages are written in scdoc, plain text that is cheap to keep with the options.
find_program(SCDOC_PROGRAM scdoc REQUIRED)
set(manpages)
foreach(program ${QUELLON_PROGRAMS})
    set(manpage ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
    add_custom_command(OUTPUT ${manpage}
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/write-manpage ${SCDOC_PROGRAM}
            ${CMAKE_CURRENT_SOURCE_DIR}/${program}.1.scd ${CMAKE_CURRENT_SOURCE_DIR}/changelog
            ${manpage}
        DEPENDS write-manpage ${program}.1.scd changelog
        COMMENT "Writing the manual page of ${program}" VERBATIM)
    list(APPEND manpages ${manpage})
endforeach()

# Debian wants them compressed, without a name or a time inside, so builds are reproducible.
set(compressed)
foreach(source ${manpages} ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${source} ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
        DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(quellon_documents ALL DEPENDS ${compressed})

# Software centres find the program under a reverse-DNS name; it launches the desktop entry.
set(QUELLON_METAINFO_ID example.c_seed_ce902de0.quellon_debug_terminal)
set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/${QUELLON_METAINFO_ID}.metainfo.xml)
configure_file(${QUELLON_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)

foreach(program ${QUELLON_PROGRAMS})
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
