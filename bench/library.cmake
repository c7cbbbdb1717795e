vve_add_bench(bench_library SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_library.cpp LIBS vve_repositories vve_core)
target_compile_definitions(bench_library PRIVATE VVE_BENCH_FFMPEG="${VVE_FFMPEG_PROGRAM}")
