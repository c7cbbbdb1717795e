# Picture-in-picture editing on the preview: the overlay rectangle, its shape bar and the trim
# handles write the edited clip through the clip property watcher of the properties panel.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/playerpiplogic.cpp ${CMAKE_CURRENT_LIST_DIR}/playerpiplogic.h
     ${CMAKE_CURRENT_LIST_DIR}/piptoolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/piptoolbar.h)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_ui_properties)
