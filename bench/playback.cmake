vve_add_bench(bench_playback SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_playback.cpp
              LIBS vve_mediaprocessor)
target_compile_definitions(bench_playback PRIVATE VVE_BENCH_FFMPEG="${VVE_FFMPEG_PROGRAM}"
                           VVE_TEXT_RESOURCE_DIR="${VVE_TEXT_RESOURCE_DIR}")
