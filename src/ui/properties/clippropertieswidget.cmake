# The clip properties panel.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/clippropertieswidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/clippropertieswidget.h)
