# Playback and frame composition: the rendering context, the frame composer, the media
# processor and the video widget.
vve_add_library(vve_composition
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/videoprocessorcontext.cpp ${CMAKE_CURRENT_LIST_DIR}/videoprocessorcontext.h
    ${CMAKE_CURRENT_LIST_DIR}/videoprocessor.cpp ${CMAKE_CURRENT_LIST_DIR}/videoprocessor.h
  PUBLIC_LIBS vve_playinfo vve_mediatextures vve_dxeffects vve_photocache vve_scrubbing
              vve_project vve_app vve_core vve_text vve_directwrite Qt5::Gui)
vve_add_library(vve_mediaprocessor
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/autoresetevents.cpp ${CMAKE_CURRENT_LIST_DIR}/autoresetevents.h
    ${CMAKE_CURRENT_LIST_DIR}/framecachestatistics.cpp ${CMAKE_CURRENT_LIST_DIR}/framecachestatistics.h
    ${CMAKE_CURRENT_LIST_DIR}/mediaprocessor.cpp ${CMAKE_CURRENT_LIST_DIR}/mediaprocessor.h
  PUBLIC_LIBS vve_composition vve_audiorender platform_process Qt5::Gui)
vve_add_library(vve_videorender
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/videorender.cpp ${CMAKE_CURRENT_LIST_DIR}/videorender.h
  PUBLIC_LIBS vve_mediaprocessor Qt5::Widgets)
