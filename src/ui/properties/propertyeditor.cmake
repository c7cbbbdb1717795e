# The labelled property editor of every kind and the crop editor with its flashing check box.
# The crop editor asks the player's media processor for the clip's frame, and the Repository
# kind shows a library view.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/propertyeditor.cpp ${CMAKE_CURRENT_LIST_DIR}/propertyeditor.h
     ${CMAKE_CURRENT_LIST_DIR}/cropeditor.cpp ${CMAKE_CURRENT_LIST_DIR}/cropeditor.h
     ${CMAKE_CURRENT_LIST_DIR}/checkboxflashanimation.cpp
     ${CMAKE_CURRENT_LIST_DIR}/checkboxflashanimation.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_repositories)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_ui vve_ui_player vve_ui_library vve_mediaprocessor)
