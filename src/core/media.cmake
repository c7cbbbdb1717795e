# Media readers: probes, the video reader, the audio readers.
vve_add_library(vve_mediareaders
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audioformat.h
    ${CMAKE_CURRENT_LIST_DIR}/ffreaderaudio.cpp ${CMAKE_CURRENT_LIST_DIR}/ffreaderaudio.h
    ${CMAKE_CURRENT_LIST_DIR}/iaudioreader.cpp ${CMAKE_CURRENT_LIST_DIR}/iaudioreader.h
    ${CMAKE_CURRENT_LIST_DIR}/mfhelper.cpp ${CMAKE_CURRENT_LIST_DIR}/mfhelper.h
    ${CMAKE_CURRENT_LIST_DIR}/mfreaderaudio.cpp ${CMAKE_CURRENT_LIST_DIR}/mfreaderaudio.h
    ${CMAKE_CURRENT_LIST_DIR}/mfreadervideo.cpp ${CMAKE_CURRENT_LIST_DIR}/mfreadervideo.h
  PUBLIC_LIBS platform_media vve_shared
  PRIVATE_LIBS PkgConfig::FFMPEG)
