# The widget toolkit's style, painters, animators, watchers and helpers.
file(GLOB _vve_toolkit_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/vorstyle.*
     ${CMAKE_CURRENT_LIST_DIR}/animators/*.cpp ${CMAKE_CURRENT_LIST_DIR}/animators/*.h
     ${CMAKE_CURRENT_LIST_DIR}/eventfilters/*.cpp ${CMAKE_CURRENT_LIST_DIR}/eventfilters/*.h
     ${CMAKE_CURRENT_LIST_DIR}/utils/*.cpp ${CMAKE_CURRENT_LIST_DIR}/utils/*.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorlistview.* ${CMAKE_CURRENT_LIST_DIR}/widgets/voritemdelegate.*
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorbutton.* ${CMAKE_CURRENT_LIST_DIR}/widgets/vorspinbox.*
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vordoublespinbox.* ${CMAKE_CURRENT_LIST_DIR}/widgets/vordatetimeedit.*
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorspinboxhelpers.* ${CMAKE_CURRENT_LIST_DIR}/widgets/vorplaintextedit.*
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorlabel.*)
list(APPEND VVE_FOLDER_SOURCES ${_vve_toolkit_sources}
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorarrowparams.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorbuttonpainter.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorbuttonpainter.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorframepainter.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorframepainter.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorpainting.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorpixmapcache.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorpixmapcache.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorpixmapcache_p.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorspinboxpainter.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorspinboxpainter.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorstatecolors.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorstatecolors.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets Qt5::Svg platform_text)

# The toolkit's own pictures (check box, radio, close cross and their state variants), drawn
# as small SVG files and compiled in as the resource "vorui".
file(GLOB _vve_vorui_svgs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/vorui/subcontrols/*.svg)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_vorui.cpp
  COMMAND Qt5::rcc --name vorui --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_vorui.cpp
          ${PROJECT_SOURCE_DIR}/resources/vorui/vorui.qrc
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/vorui/vorui.qrc ${_vve_vorui_svgs}
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_vorui.cpp PROPERTIES
  GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/qrc_vorui.cpp)
