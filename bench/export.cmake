vve_add_bench(bench_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp
              LIBS vve_export vve_document vve_repositories)
target_compile_definitions(bench_export PRIVATE VVE_BENCH_FFMPEG="${VVE_FFMPEG_PROGRAM}")
