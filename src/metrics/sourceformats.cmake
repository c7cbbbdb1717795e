# Counts of imported source formats.
target_sources(vve_metrics PRIVATE
               ${CMAKE_CURRENT_LIST_DIR}/sourceformats.cpp ${CMAKE_CURRENT_LIST_DIR}/sourceformats.h)
