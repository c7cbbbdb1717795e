list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/projectpackage.cpp
     ${CMAKE_CURRENT_LIST_DIR}/projectpackage.h)
