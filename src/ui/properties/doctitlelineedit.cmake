# The editable project title of the main window's title bar and of the project cards; a rename
# saves the project's descriptive part through project storage.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/doctitlelineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/doctitlelineedit.h)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_project vve_app)
