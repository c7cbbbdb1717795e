# The widget toolkit's controls: widget base, progress bar and the other controls.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorprogressbar.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorprogressbar.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorscrollbar.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorscrollbar.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vordelimiter.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vordelimiter.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vordialog.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vordialog.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/voriconlabel.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/voriconlabel.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vormessagebox.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vormessagebox.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopup.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopup.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopupmenu.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopupmenu.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vormenu.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vormenu.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vormenustyle.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vormenustyle.h)
