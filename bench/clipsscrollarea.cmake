vve_add_bench(bench_clipsscrollarea SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_clipsscrollarea.cpp
              LIBS vve_ui_widgets vve_ui vve_style Qt5::Test)
