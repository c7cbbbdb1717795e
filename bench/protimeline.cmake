vve_add_bench(bench_protimeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_protimeline.cpp
              LIBS vve_protimeline vve_ui vve_app vve_document vve_repositories)
