set(_dx ${CMAKE_CURRENT_LIST_DIR})
list(APPEND VVE_FOLDER_SOURCES
  ${_dx}/croprender.cpp ${_dx}/croprender.h
  ${_dx}/dxbaseengine.cpp ${_dx}/dxbaseengine.h
  ${_dx}/dxeffect.cpp ${_dx}/dxeffect.h
  ${_dx}/dxengine.cpp ${_dx}/dxengine.h
  ${_dx}/dximagerender.cpp ${_dx}/dximagerender.h
  ${_dx}/dxlog.cpp ${_dx}/dxlog.h
  ${_dx}/dxresource.cpp ${_dx}/dxresource.h
  ${_dx}/dxresourcemanager.cpp ${_dx}/dxresourcemanager.h
  ${_dx}/dxtextureutils.cpp ${_dx}/dxtextureutils.h
  ${_dx}/effect.h
  ${_dx}/effectbuilder.cpp ${_dx}/effectbuilder.h
  ${_dx}/engineprograms.cpp
  ${_dx}/matrixfunctions.cpp ${_dx}/matrixfunctions.h
  ${_dx}/render.cpp ${_dx}/render.h
  ${_dx}/shadercatalogue.cpp ${_dx}/shadercatalogue.h
  ${_dx}/shaderlayouts.h
  ${_dx}/../shadermanager.cpp ${_dx}/../shadermanager.h
  ${PROJECT_SOURCE_DIR}/src/document/effectpropertydata.h)
