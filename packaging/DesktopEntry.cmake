# The window as the desktop sees it: its menu entry, its icon in the hicolor theme (the SVG the
# window uses, and PNGs drawn from it at build time) and its AppStream metainfo.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

configure_file(telvix.desktop.in ${TELVIX_APP_ID}.desktop @ONLY)
configure_file(telvix.metainfo.xml.in ${TELVIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TELVIX_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${TELVIX_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(icon_folder ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/res/icons/telvix-32.svg
        DESTINATION ${icon_folder}/scalable/apps RENAME ${TELVIX_APP_ID}.svg)

# The 16 px drawing is a pixel grid of its own; every larger size scales the 32 px one.
set(icons "")
foreach(size 16 22 24 32 48 64 128 256)
    set(source ${PROJECT_SOURCE_DIR}/res/icons/telvix-32.svg)
    if(size EQUAL 16)
        set(source ${PROJECT_SOURCE_DIR}/res/icons/telvix-16.svg)
    endif()
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}/${TELVIX_APP_ID}.png)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${icon} ${source}
        DEPENDS ${source}
        COMMENT "Drawing the ${size} px icon"
        VERBATIM)
    install(FILES ${icon} DESTINATION ${icon_folder}/${size}x${size}/apps)
    list(APPEND icons ${icon})
endforeach()
add_custom_target(telvix_icons ALL DEPENDS ${icons})
