# The project cards and the day groups of the project list page.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/myvideosclipwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/myvideosclipwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/myvideosgroupwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/myvideosgroupwidget.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_ui_thumbs vve_ui_properties vve_document)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_app vve_shared)
