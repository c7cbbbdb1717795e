# The UI root and the dialogs it hands out.
vve_add_library(vve_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui.cpp ${CMAKE_CURRENT_LIST_DIR}/ui.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/mainwindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/mainwindow.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/appshellui.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/appshellui.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/appstorageui.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/appstorageui.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/applibraryui.cpp ${CMAKE_CURRENT_LIST_DIR}/ui/applibraryui.h
                ${CMAKE_CURRENT_LIST_DIR}/ui/progressdialog.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ui/progressdialog.h
                PUBLIC_LIBS Qt5::Widgets vordesktopapp vve_style vve_ui_widgets vve_ui_thumbs vve_app
                            vve_shared vve_shared_document vve_project vve_repositories
                PRIVATE_LIBS vve_export)
# What the UI root runs of the export, upload and maintenance windows.
target_sources(vve_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui/exportdialog.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/exportdialog.h
               ${CMAKE_CURRENT_LIST_DIR}/ui/uploadcontroller.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/uploadcontroller.h
               ${CMAKE_CURRENT_LIST_DIR}/ui/servicemodewindow.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/servicemodewindow.h)
target_link_libraries(vve_ui PUBLIC platform_taskbar)
# The export dialog's progress ring.
target_sources(vve_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui/progressindicator.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/progressindicator.h)
# The upload controller's uploaders and failure metric; the power-off after an export.
target_link_libraries(vve_ui PRIVATE vve_upload vve_metrics platform_shell platform_files)
# The diagnostics window's test bench of boxes, notifications and progress displays.
target_sources(vve_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ui/servicemodedialogtests.cpp
               ${CMAKE_CURRENT_LIST_DIR}/ui/servicemodedialogtests.h)
target_link_libraries(vve_ui PRIVATE platform_text)
