vve_add_bench(bench_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_player.cpp
              LIBS vve_ui_player vve_ui vve_app)
target_compile_definitions(bench_player PRIVATE VVE_BENCH_FFMPEG="${VVE_FFMPEG_PROGRAM}")
