# The diagnostic log viewer widgets: the category switches and the live message table.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/categoriesmodel.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/categoriesmodel.h
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/logitemdelegate.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/logitemdelegate.h
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/logtableview.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/logtableview.h
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/messagesmodel.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/messagesmodel.h
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/vorloggersetupwidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/vorloggersetupwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/vorloggertable.cpp
     ${CMAKE_CURRENT_LIST_DIR}/logviewer/vorloggertable.h)
