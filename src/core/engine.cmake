# The engine facade with the least of the thumbnail generator and the media importer it makes.
vve_add_library(vve_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core.cpp ${CMAKE_CURRENT_LIST_DIR}/core.h
    ${CMAKE_CURRENT_LIST_DIR}/thumbgenerator.cpp ${CMAKE_CURRENT_LIST_DIR}/thumbgenerator.h
    ${CMAKE_CURRENT_LIST_DIR}/import/mediaimporter.cpp ${CMAKE_CURRENT_LIST_DIR}/import/mediaimporter.h
    ${CMAKE_CURRENT_LIST_DIR}/import/ffmpegremuxer.cpp ${CMAKE_CURRENT_LIST_DIR}/import/ffmpegremuxer.h
  PUBLIC_LIBS platform_gfx platform_media Qt5::Gui
  PRIVATE_LIBS vve_dxeffects vve_mediareaders vve_repositories vve_app vve_metrics PkgConfig::FFMPEG)
# The caption resources of an installed program lie in its data folder, not beside it.
target_compile_definitions(vve_core PRIVATE VVE_DATA_FROM_PROGRAM="${VVE_DATA_FROM_PROGRAM}")
