vve_add_bench(bench_media SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_media.cpp LIBS vve_mediareaders)
target_compile_definitions(bench_media PRIVATE VVE_BENCH_FFMPEG="${VVE_FFMPEG_PROGRAM}")
