list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/player.cpp ${CMAKE_CURRENT_LIST_DIR}/player.h
     ${CMAKE_CURRENT_LIST_DIR}/rendercontainer.cpp ${CMAKE_CURRENT_LIST_DIR}/rendercontainer.h
     ${CMAKE_CURRENT_LIST_DIR}/audiocoverwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/audiocoverwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/fullscreencontainer.cpp
     ${CMAKE_CURRENT_LIST_DIR}/fullscreencontainer.h
     ${CMAKE_CURRENT_LIST_DIR}/volumebutton.cpp ${CMAKE_CURRENT_LIST_DIR}/volumebutton.h
     ${CMAKE_CURRENT_LIST_DIR}/wheeleventfilter.cpp ${CMAKE_CURRENT_LIST_DIR}/wheeleventfilter.h
     ${CMAKE_CURRENT_LIST_DIR}/playericons.qrc)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_videorender vve_audiodevices vve_ui_thumbs)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_shared vve_app vve_export vve_metrics vve_ui platform_sysinfo
     platform_crash)
