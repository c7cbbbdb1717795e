# The caption image cache (text processor), in the shared helpers library.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/simpleimagecache.cpp ${CMAKE_CURRENT_LIST_DIR}/simpleimagecache.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui)
