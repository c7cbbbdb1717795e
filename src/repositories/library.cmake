list(APPEND VVE_FOLDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/medialibraryitem.cpp ${CMAKE_CURRENT_LIST_DIR}/medialibraryitem.h
  ${CMAKE_CURRENT_LIST_DIR}/mediafolderuuids.h
  ${CMAKE_CURRENT_LIST_DIR}/basemediarepository.cpp ${CMAKE_CURRENT_LIST_DIR}/basemediarepository.h
  ${CMAKE_CURRENT_LIST_DIR}/mediafilerepository.cpp ${CMAKE_CURRENT_LIST_DIR}/mediafilerepository.h
  ${CMAKE_CURRENT_LIST_DIR}/medialibrarymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/medialibrarymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/textpresetsrepository.cpp ${CMAKE_CURRENT_LIST_DIR}/textpresetsrepository.h
  ${CMAKE_CURRENT_LIST_DIR}/transitionsrepository.cpp ${CMAKE_CURRENT_LIST_DIR}/transitionsrepository.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui vve_document)
