list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.cpp ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.h
     ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.cpp ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.h
     ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.cpp ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.h
     ${CMAKE_CURRENT_LIST_DIR}/timeslider.cpp ${CMAKE_CURRENT_LIST_DIR}/timeslider.h)
