# The style sets up the program's own widgets (the time slider, the popup bubble), which in
# turn ask the style for their look: the two static libraries name each other.
vve_add_library(vve_style SOURCES ${CMAKE_CURRENT_LIST_DIR}/style.cpp ${CMAKE_CURRENT_LIST_DIR}/style.h
                PUBLIC_LIBS Qt5::Widgets vordesktopapp vve_ui_widgets vve_stylemetrics)

# The button pictures the program's types name (":/svg/..."), compiled in as "program".
set(_vve_program_qrc ${PROJECT_SOURCE_DIR}/resources/program/program.qrc)
file(GLOB _vve_program_svgs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/program/svg/*.svg
     ${PROJECT_SOURCE_DIR}/resources/vorui/subcontrols/*.svg)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_program.cpp
  COMMAND Qt5::rcc --name program --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_program.cpp
          ${_vve_program_qrc}
  DEPENDS ${_vve_program_qrc} ${_vve_program_svgs}
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_program.cpp PROPERTIES
  GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(vve_style PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/qrc_program.cpp)
