vve_add_bench(bench_simpletimeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_simpletimeline.cpp
              LIBS vve_simpletimeline vve_document vve_app)
