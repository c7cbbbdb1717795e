vve_add_bench(bench_thumbcache SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_thumbcache.cpp
              LIBS vve_ui_thumbs vve_ui vve_style Qt5::Test)
