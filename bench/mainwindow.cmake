vve_add_bench(bench_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_mainwindow.cpp
              LIBS vve_app vve_ui vve_shared_document)
