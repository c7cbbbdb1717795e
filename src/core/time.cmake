vve_add_library(vve_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/time.cpp ${CMAKE_CURRENT_LIST_DIR}/time.h)
