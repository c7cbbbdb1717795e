list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.cpp ${CMAKE_CURRENT_LIST_DIR}/overlaywindow.h
     ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.cpp ${CMAKE_CURRENT_LIST_DIR}/metroprogressbar.h
     ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.cpp ${CMAKE_CURRENT_LIST_DIR}/popupoverlay.h
     ${CMAKE_CURRENT_LIST_DIR}/timeslider.cpp ${CMAKE_CURRENT_LIST_DIR}/timeslider.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/resizeroverlay.cpp ${CMAKE_CURRENT_LIST_DIR}/resizeroverlay.h
     ${CMAKE_CURRENT_LIST_DIR}/resizergeometry.cpp ${CMAKE_CURRENT_LIST_DIR}/resizergeometry.h)
# The rectangle editor follows the application's maintenance mode and uses the hand cursors.
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_app vve_shared)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/flowlayout.cpp ${CMAKE_CURRENT_LIST_DIR}/flowlayout.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/slidebutton.cpp ${CMAKE_CURRENT_LIST_DIR}/slidebutton.h
     ${CMAKE_CURRENT_LIST_DIR}/aspectratiobutton.cpp ${CMAKE_CURRENT_LIST_DIR}/aspectratiobutton.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/pagetoolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/pagetoolbar.h
     ${CMAKE_CURRENT_LIST_DIR}/pagewithtoolbar.cpp ${CMAKE_CURRENT_LIST_DIR}/pagewithtoolbar.h)
# The clip tile and timeline bases: tiles paint through the clip painter, and the timeline base
# builds the storyboard or the multi-track page from the widget libraries beside it.
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_ui_thumbs vve_shared_document)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_simpletimeline_widgets vve_protimeline)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/abstractclipwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/abstractclipwidget.h
     ${CMAKE_CURRENT_LIST_DIR}/abstracttimelinewidget.cpp
     ${CMAKE_CURRENT_LIST_DIR}/abstracttimelinewidget.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/editablelabel.cpp ${CMAKE_CURRENT_LIST_DIR}/editablelabel.h
     ${CMAKE_CURRENT_LIST_DIR}/filenamelineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/filenamelineedit.h
     ${CMAKE_CURRENT_LIST_DIR}/folderlineedit.cpp ${CMAKE_CURRENT_LIST_DIR}/folderlineedit.h)
# The clip tiles' scroll area with its selection group and frame layer.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/clipsscrollarea.cpp ${CMAKE_CURRENT_LIST_DIR}/clipsscrollarea.h
     ${CMAKE_CURRENT_LIST_DIR}/clipwidgetsgroup.cpp ${CMAKE_CURRENT_LIST_DIR}/clipwidgetsgroup.h
     ${CMAKE_CURRENT_LIST_DIR}/clipwidgetsselectionpainter.cpp
     ${CMAKE_CURRENT_LIST_DIR}/clipwidgetsselectionpainter.h)
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/clipselectortoolbar.cpp
     ${CMAKE_CURRENT_LIST_DIR}/clipselectortoolbar.h)
# Its file-local button and scroll area keep generic names: compiled on its own.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/clipselectortoolbar.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The drag image and drop feedback, and the cursor reading that drags need.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/cursorpoller.cpp ${CMAKE_CURRENT_LIST_DIR}/cursorpoller.h
     ${CMAKE_CURRENT_LIST_DIR}/dragicon.cpp ${CMAKE_CURRENT_LIST_DIR}/dragicon.h
     ${CMAKE_CURRENT_LIST_DIR}/dropindicator.cpp ${CMAKE_CURRENT_LIST_DIR}/dropindicator.h
     ${CMAKE_CURRENT_LIST_DIR}/dndvisualizer.cpp ${CMAKE_CURRENT_LIST_DIR}/dndvisualizer.h)
# The round badges' shadow, painted by the widget they sit on.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/badgeshadow.cpp ${CMAKE_CURRENT_LIST_DIR}/badgeshadow.h)
