vve_add_library(vve_stylemetrics SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylemetrics.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/stylemetrics.h)
