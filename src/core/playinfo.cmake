# What plays at a timeline position, and the per-document index of play informations.
vve_add_library(vve_playinfo
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/videoplayinfo.cpp ${CMAKE_CURRENT_LIST_DIR}/videoplayinfo.h
    ${CMAKE_CURRENT_LIST_DIR}/playinfoindex.cpp ${CMAKE_CURRENT_LIST_DIR}/playinfoindex.h
  PUBLIC_LIBS vve_document)
