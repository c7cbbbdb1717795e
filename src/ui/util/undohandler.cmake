list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_LIST_DIR} /
     undohandler.cpp ${CMAKE_CURRENT_LIST_DIR} / undohandler.h)
