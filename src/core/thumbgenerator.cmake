# The thumbnail generator's job runnable, and what the generator decodes and reads back with.
target_sources(vve_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/thumbjob.cpp ${CMAKE_CURRENT_LIST_DIR}/thumbjob.h)
target_link_libraries(vve_core PRIVATE vve_mediatextures vve_project platform_media Qt5::Concurrent)
