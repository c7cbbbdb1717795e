# Media readers: probes, the video reader, the audio readers.
vve_add_library(vve_mediareaders
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audioformat.h
    ${CMAKE_CURRENT_LIST_DIR}/ffreaderaudio.cpp ${CMAKE_CURRENT_LIST_DIR}/ffreaderaudio.h
    ${CMAKE_CURRENT_LIST_DIR}/iaudioreader.cpp ${CMAKE_CURRENT_LIST_DIR}/iaudioreader.h
    ${CMAKE_CURRENT_LIST_DIR}/mfhelper.cpp ${CMAKE_CURRENT_LIST_DIR}/mfhelper.h
    ${CMAKE_CURRENT_LIST_DIR}/mfreaderaudio.cpp ${CMAKE_CURRENT_LIST_DIR}/mfreaderaudio.h
    ${CMAKE_CURRENT_LIST_DIR}/mfreadervideo.cpp ${CMAKE_CURRENT_LIST_DIR}/mfreadervideo.h
  PUBLIC_LIBS platform_media platform_files platform_gfx platform_audio vve_shared
  PRIVATE_LIBS PkgConfig::FFMPEG)

# Decoded photos for the preview.
vve_add_library(vve_photocache
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/photocache.cpp ${CMAKE_CURRENT_LIST_DIR}/photocache.h
  PUBLIC_LIBS Qt5::Gui vve_project vve_shared)

# Readers positioned while the user scrubs.
vve_add_library(vve_scrubbing
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scrubbingservice.cpp ${CMAKE_CURRENT_LIST_DIR}/scrubbingservice.h
  PUBLIC_LIBS vve_mediareaders vve_document)

# Decoded frames as textures and images, and the frame index of reversed clips.
vve_add_library(vve_mediatextures
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/idxvideoreader.cpp ${CMAKE_CURRENT_LIST_DIR}/idxvideoreader.h
    ${CMAKE_CURRENT_LIST_DIR}/idxvideosource.cpp ${CMAKE_CURRENT_LIST_DIR}/idxvideosource.h
    ${CMAKE_CURRENT_LIST_DIR}/mfvideohelper2.cpp ${CMAKE_CURRENT_LIST_DIR}/mfvideohelper2.h
  PUBLIC_LIBS vve_mediareaders vve_dxcore Qt5::Concurrent Qt5::Gui)
