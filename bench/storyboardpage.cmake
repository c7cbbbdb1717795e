vve_add_bench(bench_storyboardpage SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_storyboardpage.cpp
              LIBS vve_simpletimeline_widgets vve_ui vve_style vve_app)
