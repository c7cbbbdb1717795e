list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/painting/vorpainting.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/voricon.cpp ${CMAKE_CURRENT_LIST_DIR}/painting/voricon.h
     ${CMAKE_CURRENT_LIST_DIR}/painting/voriconsprovider.cpp
     ${CMAKE_CURRENT_LIST_DIR}/painting/voriconsprovider.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui Qt5::Svg)
