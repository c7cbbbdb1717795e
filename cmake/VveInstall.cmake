# `cmake --install build [--prefix DIR]`: the program, its caption resources, the desktop entry,
# the icons in the hicolor theme and the MIME type of project packages. Every path is relative
# to the prefix, so an install into ~/.local works as well as one into /usr/local. The program
# finds its resources from its own folder (VVE_DATA_FROM_PROGRAM), wherever the prefix lies.
set(_vve_desktop_src ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS vorvideoeditor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VVE_TEXT_RESOURCE_DIR}/fonts.rcc ${VVE_TEXT_RESOURCE_DIR}/textures.rcc
        DESTINATION ${VVE_INSTALL_DATA_DIR})
install(FILES ${_vve_desktop_src}/vorvideoeditor-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME vorvideoeditor.xml)

# Icons: the SVG pictures for desktops that scale them, PNG sizes rendered at build time for
# the others.
set(_vve_icon_out ${CMAKE_BINARY_DIR}/desktopicons)
set(_vve_icon_sizes 16 22 24 32 48 64 128 256)
set(_vve_icon_pngs "")
foreach(_vve_size IN LISTS _vve_icon_sizes)
  list(APPEND _vve_icon_pngs
       ${_vve_icon_out}/${_vve_size}x${_vve_size}/vorvideoeditor.png
       ${_vve_icon_out}/${_vve_size}x${_vve_size}/application-x-vornaxa-project.png)
endforeach()
add_executable(vve_make_desktopicons ${_vve_desktop_src}/make_icons.cpp)
target_link_libraries(vve_make_desktopicons PRIVATE Qt5::Gui Qt5::Svg)
add_custom_command(OUTPUT ${_vve_icon_pngs}
  COMMAND vve_make_desktopicons ${_vve_icon_out} ${_vve_desktop_src}/vorvideoeditor.svg
          ${_vve_desktop_src}/application-x-vornaxa-project.svg
  DEPENDS vve_make_desktopicons ${_vve_desktop_src}/vorvideoeditor.svg
          ${_vve_desktop_src}/application-x-vornaxa-project.svg
  COMMENT "Rendering the desktop icons" VERBATIM)
add_custom_target(vve_desktop_icons ALL DEPENDS ${_vve_icon_pngs})

set(_vve_icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${_vve_desktop_src}/vorvideoeditor.svg DESTINATION ${_vve_icon_theme}/scalable/apps)
install(FILES ${_vve_desktop_src}/application-x-vornaxa-project.svg
        DESTINATION ${_vve_icon_theme}/scalable/mimetypes)
foreach(_vve_size IN LISTS _vve_icon_sizes)
  set(_vve_dir ${_vve_size}x${_vve_size})
  install(FILES ${_vve_icon_out}/${_vve_dir}/vorvideoeditor.png
          DESTINATION ${_vve_icon_theme}/${_vve_dir}/apps)
  install(FILES ${_vve_icon_out}/${_vve_dir}/application-x-vornaxa-project.png
          DESTINATION ${_vve_icon_theme}/${_vve_dir}/mimetypes)
endforeach()

# The desktop entry starts the installed program by its full path: a user install's bin folder
# is often not on the launcher's PATH. The path is only known at install time (--prefix).
install(CODE "
  set(_vve_bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(_vve_datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(_vve_entry_in \"${_vve_desktop_src}/vorvideoeditor.desktop\")
  set(_vve_entry_out \"${CMAKE_BINARY_DIR}/vorvideoeditor.desktop\")
")
install(CODE [[
  if(IS_ABSOLUTE "${_vve_bindir}")
    set(VVE_INSTALLED_PROGRAM "${_vve_bindir}/vorvideoeditor")
  else()
    set(VVE_INSTALLED_PROGRAM "${CMAKE_INSTALL_PREFIX}/${_vve_bindir}/vorvideoeditor")
  endif()
  # Exec= splits at spaces and gives shell characters a meaning: such a path cannot be named.
  if(VVE_INSTALLED_PROGRAM MATCHES "[^A-Za-z0-9_./+-]")
    message(FATAL_ERROR "The desktop entry cannot start a program whose path has spaces or "
                        "special characters: ${VVE_INSTALLED_PROGRAM}")
  endif()
  configure_file("${_vve_entry_in}" "${_vve_entry_out}" @ONLY)
  file(INSTALL "${_vve_entry_out}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${_vve_datadir}/applications")

  # Into a live prefix (not a staging DESTDIR, where the package's triggers do it) the desktop's
  # caches are brought up to date, so the MIME type and the entry are known at once.
  if("$ENV{DESTDIR}" STREQUAL "")
    set(_vve_share "${CMAKE_INSTALL_PREFIX}/${_vve_datadir}")
    find_program(_vve_update_mime update-mime-database)
    find_program(_vve_update_desktop update-desktop-database)
    find_program(_vve_update_icons gtk-update-icon-cache)
    if(_vve_update_mime)
      execute_process(COMMAND "${_vve_update_mime}" "${_vve_share}/mime")
    endif()
    if(_vve_update_desktop)
      execute_process(COMMAND "${_vve_update_desktop}" -q "${_vve_share}/applications")
    endif()
    if(_vve_update_icons AND EXISTS "${_vve_share}/icons/hicolor/index.theme")
      execute_process(COMMAND "${_vve_update_icons}" -q -t "${_vve_share}/icons/hicolor")
    endif()
  endif()
]])
