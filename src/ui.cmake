# The UI root and the dialogs it hands out.
vve_add_library(vve_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui.cpp ${CMAKE_CURRENT_LIST_DIR}/ui.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/mainwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/mainwindow.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/progressdialog.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ui/progressdialog.h
                PUBLIC_LIBS Qt5::Widgets vordesktopapp vve_style vve_ui_widgets vve_app
                            vve_shared_document)
