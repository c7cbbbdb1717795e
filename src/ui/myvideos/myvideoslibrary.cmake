# The project list page with its package export and import dialogs.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/myvideoslibrary.cpp ${CMAKE_CURRENT_LIST_DIR}/myvideoslibrary.h
     ${CMAKE_CURRENT_LIST_DIR}/exportdocumentdialog.cpp
     ${CMAKE_CURRENT_LIST_DIR}/exportdocumentdialog.h
     ${CMAKE_CURRENT_LIST_DIR}/importdocumentdialog.cpp
     ${CMAKE_CURRENT_LIST_DIR}/importdocumentdialog.h
     ${CMAKE_CURRENT_LIST_DIR}/volumespace.cpp ${CMAKE_CURRENT_LIST_DIR}/volumespace.h
     ${CMAKE_CURRENT_LIST_DIR}/myvideos.qrc)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_ui vve_app)
