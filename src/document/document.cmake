list(APPEND VVE_FOLDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/properties.cpp ${CMAKE_CURRENT_LIST_DIR}/properties.h
  ${CMAKE_CURRENT_LIST_DIR}/doctrack.cpp ${CMAKE_CURRENT_LIST_DIR}/doctrack.h
  ${CMAKE_CURRENT_LIST_DIR}/docclip.cpp ${CMAKE_CURRENT_LIST_DIR}/docclip.h
  ${CMAKE_CURRENT_LIST_DIR}/document.cpp ${CMAKE_CURRENT_LIST_DIR}/document.h
  ${CMAKE_CURRENT_LIST_DIR}/documentderived.cpp
  ${CMAKE_CURRENT_LIST_DIR}/abstractundocommand.cpp ${CMAKE_CURRENT_LIST_DIR}/abstractundocommand.h
  ${CMAKE_CURRENT_LIST_DIR}/clippropertycommand.cpp ${CMAKE_CURRENT_LIST_DIR}/clippropertycommand.h
  ${CMAKE_CURRENT_LIST_DIR}/createclipcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/createclipcommand.h
  ${CMAKE_CURRENT_LIST_DIR}/deleteclipcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/deleteclipcommand.h
  ${CMAKE_CURRENT_LIST_DIR}/docaspectcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/docaspectcommand.h
  ${CMAKE_CURRENT_LIST_DIR}/movecliptotrackcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/movecliptotrackcommand.h
  ${CMAKE_CURRENT_LIST_DIR}/trackindexcommand.cpp ${CMAKE_CURRENT_LIST_DIR}/trackindexcommand.h
  ${CMAKE_CURRENT_LIST_DIR}/shiftclipscommand.cpp ${CMAKE_CURRENT_LIST_DIR}/shiftclipscommand.h
  ${CMAKE_CURRENT_LIST_DIR}/clipshift.cpp ${CMAKE_CURRENT_LIST_DIR}/clipshift.h
  ${CMAKE_CURRENT_LIST_DIR}/docclipblock.h
  ${CMAKE_CURRENT_LIST_DIR}/docclipblockpool.cpp ${CMAKE_CURRENT_LIST_DIR}/docclipblockpool.h
  ${CMAKE_CURRENT_LIST_DIR}/trackpropertycommand.cpp ${CMAKE_CURRENT_LIST_DIR}/trackpropertycommand.h
  ${CMAKE_CURRENT_LIST_DIR}/croplogic.cpp ${CMAKE_CURRENT_LIST_DIR}/croplogic.h
  ${CMAKE_CURRENT_LIST_DIR}/metatypes.cpp ${CMAKE_CURRENT_LIST_DIR}/metatypes.h
  ${CMAKE_CURRENT_LIST_DIR}/mimedata.cpp ${CMAKE_CURRENT_LIST_DIR}/mimedata.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui Qt5::Widgets vve_repositories vve_app)
