vve_add_library(vve_app
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/application.cpp ${CMAKE_CURRENT_LIST_DIR}/application.h
    ${CMAKE_CURRENT_LIST_DIR}/application_p.h
    ${CMAKE_CURRENT_LIST_DIR}/maintasks.cpp ${CMAKE_CURRENT_LIST_DIR}/maintasks.h
    ${CMAKE_CURRENT_LIST_DIR}/shellui.cpp ${CMAKE_CURRENT_LIST_DIR}/shellui.h
    ${CMAKE_CURRENT_LIST_DIR}/uienums.h
    ${CMAKE_CURRENT_LIST_DIR}/commandlineparser.cpp ${CMAKE_CURRENT_LIST_DIR}/commandlineparser.h
    ${CMAKE_CURRENT_LIST_DIR}/lowmemoryreserve.cpp ${CMAKE_CURRENT_LIST_DIR}/lowmemoryreserve.h
  PUBLIC_LIBS Qt5::Widgets Qt5::Concurrent vordesktopapp vve_style vve_document vve_repositories
  PRIVATE_LIBS vve_core vve_project vve_shared vve_metrics crashinstaller platform_crash
               platform_sysinfo platform_files vve_ui)
# The application object, its UI root and the page widgets reach each other both ways; the
# linker needs more than two passes over that group of libraries to resolve it.
set_property(TARGET vve_app PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
