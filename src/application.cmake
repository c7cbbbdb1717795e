vve_add_library(vve_app
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/application.cpp ${CMAKE_CURRENT_LIST_DIR}/application.h
          ${CMAKE_CURRENT_LIST_DIR}/uienums.h
  PUBLIC_LIBS Qt5::Widgets vordesktopapp vve_document vve_repositories)
