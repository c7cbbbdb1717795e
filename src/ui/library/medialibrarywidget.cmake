# The media library page, its toolbar pictures, and the adapter that shows library drags through
# the main window's drag picture.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarywidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarywidget.h
     ${CMAKE_CURRENT_LIST_DIR}/programdragvisuals.cpp
     ${CMAKE_CURRENT_LIST_DIR}/programdragvisuals.h
     ${CMAKE_CURRENT_LIST_DIR}/librarypage.qrc)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_ui vve_app vve_core)
