# The toolkit's windows: frameless window parts, splash, and their pictures.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorsplash.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorsplash.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vortitlebar.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vortitlebar.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/resizer.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/resizer.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/shadowcontainer.cpp
     ${CMAKE_CURRENT_LIST_DIR}/widgets/shadowcontainer.h
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/dwmadapter.cpp
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/dwmadapter.h)
# Compositor presence on X11 decides between the library's shadow and none.
list(APPEND VVE_FOLDER_PUBLIC_LIBS platform_x11)

# Window button pictures are our own SVG files rendered to PNG at build time; the splash
# picture stays SVG (":/splash.svg"). Compiled in as the resource "windows".
set(_vve_windows_src ${PROJECT_SOURCE_DIR}/resources/windows)
set(_vve_windows_out ${CMAKE_CURRENT_BINARY_DIR}/windowpictures)
add_executable(vve_make_windowpictures ${_vve_windows_src}/make_windowpictures.cpp)
target_link_libraries(vve_make_windowpictures PRIVATE Qt5::Gui Qt5::Svg)
file(GLOB _vve_windows_svgs CONFIGURE_DEPENDS ${_vve_windows_src}/*.svg)
add_custom_command(OUTPUT ${_vve_windows_out}/windows.qrc
  COMMAND vve_make_windowpictures ${_vve_windows_src} ${_vve_windows_out}
  DEPENDS vve_make_windowpictures ${_vve_windows_svgs}
  COMMENT "Rendering the window button pictures" VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_windows.cpp
  COMMAND Qt5::rcc --name windows --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_windows.cpp
          ${_vve_windows_out}/windows.qrc
  DEPENDS ${_vve_windows_out}/windows.qrc ${_vve_windows_svgs}
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_windows.cpp PROPERTIES
  GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/qrc_windows.cpp)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets Qt5::Svg)
