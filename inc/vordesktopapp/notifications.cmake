# Desktop notifications of the UI registry.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/vornotificationmanager.cpp
     ${CMAKE_CURRENT_LIST_DIR}/vornotificationmanager.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets platform_registry platform_shell)
