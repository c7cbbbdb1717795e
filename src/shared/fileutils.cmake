list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/fileutils.cpp ${CMAKE_CURRENT_LIST_DIR}/fileutils.h
     ${CMAKE_CURRENT_LIST_DIR}/blobqueue.cpp ${CMAKE_CURRENT_LIST_DIR}/blobqueue.h
     ${CMAKE_CURRENT_LIST_DIR}/cursorcache.cpp ${CMAKE_CURRENT_LIST_DIR}/cursorcache.h)

# The mouse cursor pictures (":/mouse/*.png" and their "@2x" variants) are drawn at build time
# by a small QPainter program and compiled in as the resource "cursors".
add_executable(vve_make_cursors ${PROJECT_SOURCE_DIR}/resources/mouse/make_cursors.cpp)
target_link_libraries(vve_make_cursors PRIVATE Qt5::Gui)
set(_vve_cursor_dir ${CMAKE_CURRENT_BINARY_DIR}/cursors)
set(_vve_cursor_files ${_vve_cursor_dir}/cursors.qrc)
foreach(_vve_cursor closedHand openHand cropLeft cropRight cornerLeft cornerRight stretchLeft
                    stretchRight)
  list(APPEND _vve_cursor_files ${_vve_cursor_dir}/mouse/${_vve_cursor}.png
       ${_vve_cursor_dir}/mouse/${_vve_cursor}@2x.png)
endforeach()
add_custom_command(OUTPUT ${_vve_cursor_files}
  COMMAND vve_make_cursors ${_vve_cursor_dir}
  DEPENDS vve_make_cursors
  COMMENT "Drawing the mouse cursor pictures" VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_cursors.cpp
  COMMAND Qt5::rcc --name cursors --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_cursors.cpp
          ${_vve_cursor_dir}/cursors.qrc
  DEPENDS ${_vve_cursor_files}
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_cursors.cpp PROPERTIES
  GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/qrc_cursors.cpp)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui Qt5::Widgets)
