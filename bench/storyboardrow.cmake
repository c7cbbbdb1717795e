vve_add_bench(bench_storyboardrow SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_storyboardrow.cpp
              LIBS vve_simpletimeline_widgets vve_ui vve_style vve_app)
