# The audio output and the media clock that playback runs on.
vve_add_library(vve_audiorender
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audiorender.cpp ${CMAKE_CURRENT_LIST_DIR}/audiorender.h
          ${CMAKE_CURRENT_LIST_DIR}/sessionlistener.cpp ${CMAKE_CURRENT_LIST_DIR}/sessionlistener.h
  PUBLIC_LIBS vve_audiomixer platform_audio
  PRIVATE_LIBS vve_app platform_crash)
