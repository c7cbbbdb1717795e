list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/undohandler.cpp ${CMAKE_CURRENT_LIST_DIR}/undohandler.h)
# The handler drives the main window's buttons.
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets vordesktopapp vve_ui_widgets)
