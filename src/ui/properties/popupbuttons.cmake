# The popup buttons that the storyboard tiles and the clip toolbar carry.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/durationpopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/durationpopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopupbutton.cpp
     ${CMAKE_CURRENT_LIST_DIR}/audiosilencepopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/motionpopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/motionpopupbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/motionpopup.cpp ${CMAKE_CURRENT_LIST_DIR}/motionpopup.h
     ${CMAKE_CURRENT_LIST_DIR}/croppopupbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/croppopupbutton.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_document)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_shared)
