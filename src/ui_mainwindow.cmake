# The main window's pages, its settings dialog and the pictures of its buttons.
target_sources(vve_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui/settingsdialog.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/settingsdialog.h
               ${PROJECT_SOURCE_DIR}/resources/program/mainwindow.qrc)
# The settings dialog reads the engine's capabilities and the sound devices and switches metrics.
target_link_libraries(vve_ui PRIVATE vve_core vve_metrics platform_sysinfo)
target_link_libraries(vve_ui PUBLIC vve_ui_library vve_ui_myvideos vve_ui_properties vve_ui_player
                      vve_ui_util)
