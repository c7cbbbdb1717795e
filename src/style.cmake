vve_add_library(vve_style SOURCES ${CMAKE_CURRENT_LIST_DIR}/style.cpp ${CMAKE_CURRENT_LIST_DIR}/style.h
                PUBLIC_LIBS Qt5::Widgets vordesktopapp)
