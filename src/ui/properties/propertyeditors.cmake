# The small property editors, their icons and the base of the property pages.
set(_vve_pe ${CMAKE_CURRENT_LIST_DIR}/editors)
list(APPEND VVE_FOLDER_SOURCES
     ${_vve_pe}/colorbutton.cpp ${_vve_pe}/colorbutton.h
     ${_vve_pe}/durationeditor.cpp ${_vve_pe}/durationeditor.h
     ${_vve_pe}/framescalestrategyeditor.cpp ${_vve_pe}/framescalestrategyeditor.h
     ${_vve_pe}/positioneditor.cpp ${_vve_pe}/positioneditor.h
     ${_vve_pe}/rotateflipeditor.cpp ${_vve_pe}/rotateflipeditor.h
     ${_vve_pe}/texteditor.cpp ${_vve_pe}/texteditor.h
     ${_vve_pe}/propertyicons.cpp ${_vve_pe}/propertyicons.h
     ${_vve_pe}/propertyeditors.qrc
     ${CMAKE_CURRENT_LIST_DIR}/propertypage.cpp ${CMAKE_CURRENT_LIST_DIR}/propertypage.h)
