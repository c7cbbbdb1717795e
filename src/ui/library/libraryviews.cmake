# The library list view with its tile delegates and hover managers; the pages that show
# library items (media library, property pages) build on it. The tile marks and menu icons
# are resources of the view.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/listviewhovermanager.cpp
     ${CMAKE_CURRENT_LIST_DIR}/listviewhovermanager.h
     ${CMAKE_CURRENT_LIST_DIR}/deletebuttonsmanager.cpp
     ${CMAKE_CURRENT_LIST_DIR}/deletebuttonsmanager.h
     ${CMAKE_CURRENT_LIST_DIR}/previewanimationmanager.cpp
     ${CMAKE_CURRENT_LIST_DIR}/previewanimationmanager.h
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarydelegate.cpp
     ${CMAKE_CURRENT_LIST_DIR}/medialibrarydelegate.h
     ${CMAKE_CURRENT_LIST_DIR}/simplelibrarydelegate.cpp
     ${CMAKE_CURRENT_LIST_DIR}/simplelibrarydelegate.h
     ${CMAKE_CURRENT_LIST_DIR}/librarydragvisuals.cpp
     ${CMAKE_CURRENT_LIST_DIR}/librarydragvisuals.h
     ${CMAKE_CURRENT_LIST_DIR}/medialibraryview.cpp
     ${CMAKE_CURRENT_LIST_DIR}/medialibraryview.h
     ${CMAKE_CURRENT_LIST_DIR}/libraryviews.qrc)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_shared_document)
