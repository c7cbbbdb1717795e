# The editable project title of the main window's title bar.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/doctitlelineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/doctitlelineedit.h)
