# The system tray icon with the toolkit's menu.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/vortrayicon.cpp ${CMAKE_CURRENT_LIST_DIR}/vortrayicon.h)
