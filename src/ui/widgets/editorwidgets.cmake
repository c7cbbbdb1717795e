list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.cpp ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.h
     ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.cpp ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.h
     ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.cpp ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.h
     ${CMAKE_CURRENT_LIST_DIR}/timeslider.cpp ${CMAKE_CURRENT_LIST_DIR}/timeslider.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/resizeroverlay.cpp ${CMAKE_CURRENT_LIST_DIR}/resizeroverlay.h
     ${CMAKE_CURRENT_LIST_DIR}/resizergeometry.cpp ${CMAKE_CURRENT_LIST_DIR}/resizergeometry.h)
# The rectangle editor follows the application's maintenance mode and uses the hand cursors.
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_app vve_shared)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/flowlayout.cpp ${CMAKE_CURRENT_LIST_DIR}/flowlayout.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/editablelabel.cpp ${CMAKE_CURRENT_LIST_DIR}/editablelabel.h
     ${CMAKE_CURRENT_LIST_DIR}/filenamelineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/filenamelineedit.h
     ${CMAKE_CURRENT_LIST_DIR}/folderlineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/folderlineedit.h)
