# The widget toolkit's second set of controls: line edit, combo box, slider with trims, popup
# menu button, stacked and tab widgets.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorlineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorlineedit.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopupmenubutton.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorpopupmenubutton.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorcombobox.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorcombobox.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/widgets/sliderbutton.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/sliderbutton.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorslider.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorslider.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/vorprogressanimator.cpp ${CMAKE_CURRENT_LIST_DIR}/vorprogressanimator.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vorstackedwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vorstackedwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/widgets/vortabwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/widgets/vortabwidget.h)
