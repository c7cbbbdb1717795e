# The clip properties panel, its pages and the watcher of one clip's properties.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/clippropertieswidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/clippropertieswidget.h
     ${CMAKE_CURRENT_LIST_DIR}/clippropertywatcher.cpp
     ${CMAKE_CURRENT_LIST_DIR}/clippropertywatcher.h
     ${CMAKE_CURRENT_LIST_DIR}/pippage.cpp ${CMAKE_CURRENT_LIST_DIR}/pippage.h
     ${CMAKE_CURRENT_LIST_DIR}/privateeffectspage.cpp
     ${CMAKE_CURRENT_LIST_DIR}/privateeffectspage.h
     ${CMAKE_CURRENT_LIST_DIR}/privatetextpage.cpp
     ${CMAKE_CURRENT_LIST_DIR}/privatetextpage.h
     ${CMAKE_CURRENT_LIST_DIR}/stickerspage.cpp ${CMAKE_CURRENT_LIST_DIR}/stickerspage.h)
# The caption page's play button over the chosen preset.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/presetpreviewmanager.cpp
     ${CMAKE_CURRENT_LIST_DIR}/presetpreviewmanager.h)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_text)
