list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/imagehelpers.cpp ${CMAKE_CURRENT_LIST_DIR}/imagehelpers.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui platform_files)
