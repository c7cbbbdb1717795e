# Project storage: property values, the project file, the projects folder, package export/import.
list(APPEND VVE_FOLDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/convert.cpp ${CMAKE_CURRENT_LIST_DIR}/convert.h
  ${CMAKE_CURRENT_LIST_DIR}/documentsstorage.cpp ${CMAKE_CURRENT_LIST_DIR}/documentsstorage.h
  ${CMAKE_CURRENT_LIST_DIR}/projectserializer.cpp ${CMAKE_CURRENT_LIST_DIR}/projectserializer.h
  ${CMAKE_CURRENT_LIST_DIR}/storageui.cpp ${CMAKE_CURRENT_LIST_DIR}/storageui.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui Qt5::Concurrent vve_document vve_repositories vve_app
     vve_shared_document vve_core platform_files)
