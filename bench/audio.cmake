if(TARGET vve_testsupport)
  vve_add_bench(bench_audio SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_audio.cpp
                LIBS vve_audiomixer vve_testsupport)
endif()
