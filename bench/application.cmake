vve_add_bench(bench_application SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_application.cpp
              LIBS vve_app vve_project vve_shared_document vve_ui)
