# Observers of the current document and the program settings: a library of its own, so that
# vve_shared stays free of the document model.
vve_add_library(vve_shared_document
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/idocumentdependent.cpp
          ${CMAKE_CURRENT_LIST_DIR}/idocumentdependent.h
          ${CMAKE_CURRENT_LIST_DIR}/settingsprovider.cpp
          ${CMAKE_CURRENT_LIST_DIR}/settingsprovider.h
  PUBLIC_LIBS vve_shared vve_document vve_app)
