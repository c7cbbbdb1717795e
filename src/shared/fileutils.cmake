list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_LIST_DIR} / fileutils.cpp ${CMAKE_CURRENT_LIST_DIR} /
     fileutils.h ${CMAKE_CURRENT_LIST_DIR} / blobqueue.cpp ${CMAKE_CURRENT_LIST_DIR} / blobqueue.h)
