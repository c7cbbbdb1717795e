# The library view over 10,000 items: layout, scrolling frames and hover-preview ticks.
vve_add_bench(bench_libraryview SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_libraryview.cpp
              LIBS vve_ui_library vve_ui vve_style Qt5::Test)
