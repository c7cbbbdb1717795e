list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/cpuinfo/vorcpuinfo.cpp
     ${CMAKE_CURRENT_LIST_DIR}/cpuinfo/vorcpuinfo.h
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/assocfileshandler.cpp
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/assocfileshandler.h
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/reghelper.cpp
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/reghelper.h
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/windpihandler.cpp
     ${CMAKE_CURRENT_LIST_DIR}/platform/win/windpihandler.h
     ${CMAKE_CURRENT_LIST_DIR}/vorapplication.cpp
     ${CMAKE_CURRENT_LIST_DIR}/vorapplication.h
     ${CMAKE_CURRENT_LIST_DIR}/vorsettings.cpp
     ${CMAKE_CURRENT_LIST_DIR}/vorsettings.h
     ${CMAKE_CURRENT_LIST_DIR}/vorsettings_impl.h
     ${CMAKE_CURRENT_LIST_DIR}/vortranslator.cpp
     ${CMAKE_CURRENT_LIST_DIR}/vortranslator.h
     ${CMAKE_CURRENT_LIST_DIR}/vorupdatechecker.cpp
     ${CMAKE_CURRENT_LIST_DIR}/vorupdatechecker.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Widgets Qt5::Network Qt5::Concurrent platform_secrets platform_files platform_sysinfo
     platform_registry platform_shell platform_singleinstance)
