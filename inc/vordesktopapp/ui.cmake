list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/vorui.cpp ${CMAKE_CURRENT_LIST_DIR}/vorui.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorwindow.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorfiledialoglook.cpp
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorfiledialoglook.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets)
