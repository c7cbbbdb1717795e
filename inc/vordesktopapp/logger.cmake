list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/vorlogger.cpp ${CMAKE_CURRENT_LIST_DIR}/vorlogger.h
     ${CMAKE_CURRENT_LIST_DIR}/vorlogger_p.h
     ${CMAKE_CURRENT_LIST_DIR}/tracelogger.cpp ${CMAKE_CURRENT_LIST_DIR}/tracelogger.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui vve_logcontext)

# Log lines name the function that logged; Qt keeps it only with this definition.
if(NOT TARGET vve_logcontext)
  add_library(vve_logcontext INTERFACE)
  target_compile_definitions(vve_logcontext INTERFACE QT_MESSAGELOGCONTEXT)
endif()
