# The play information of a position and the play-info index every document owns; their sources
# sit beside the composition in src/core.
list(APPEND VVE_FOLDER_SOURCES
  ${PROJECT_SOURCE_DIR}/src/core/videoplayinfo.cpp ${PROJECT_SOURCE_DIR}/src/core/videoplayinfo.h
  ${PROJECT_SOURCE_DIR}/src/core/playinfoindex.cpp ${PROJECT_SOURCE_DIR}/src/core/playinfoindex.h)
