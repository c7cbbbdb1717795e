# The popup buttons that the storyboard tiles and the clip toolbar carry, and their shared popups.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/durationpopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/durationpopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/durationpopup.cpp ${CMAKE_CURRENT_LIST_DIR}/durationpopup.h
     ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopupbutton.cpp
     ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopup.cpp ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopup.h
     ${CMAKE_CURRENT_LIST_DIR}/motionpopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/motionpopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/motionpopup.cpp ${CMAKE_CURRENT_LIST_DIR}/motionpopup.h
     ${CMAKE_CURRENT_LIST_DIR}/croppopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/croppopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/croppopup.cpp ${CMAKE_CURRENT_LIST_DIR}/croppopup.h
     ${CMAKE_CURRENT_LIST_DIR}/propertypopups.cpp ${CMAKE_CURRENT_LIST_DIR}/propertypopups.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_document)
# The effects come from the repositories; pausing the player goes through the program's UI root
# (a cycle of static libraries, which CMake links).
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_shared vve_repositories vve_ui)
