# Audio mixing: the per-clip filter chain and the mixer.
vve_add_library(vve_audiomixer
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audioeffect.cpp ${CMAKE_CURRENT_LIST_DIR}/audioeffect.h
    ${CMAKE_CURRENT_LIST_DIR}/audioprocessor.cpp ${CMAKE_CURRENT_LIST_DIR}/audioprocessor.h
  PUBLIC_LIBS vve_mediareaders vve_playinfo vve_document vve_time
  PRIVATE_LIBS PkgConfig::FFMPEG platform_crash)
