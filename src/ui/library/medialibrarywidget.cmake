# The media library page.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarywidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarywidget.h)
