# The project list page.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/myvideoslibrary.cpp ${CMAKE_CURRENT_LIST_DIR}/myvideoslibrary.h)
