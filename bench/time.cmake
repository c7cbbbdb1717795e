vve_add_bench(bench_time SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_time.cpp LIBS vve_time)
