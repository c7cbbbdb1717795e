vve_add_bench(bench_servicemodewindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_servicemodewindow.cpp
              LIBS vve_app vve_ui vve_shared_document)
