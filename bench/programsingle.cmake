if(TARGET vve_fxtestsupport)
  vve_add_bench(bench_programsingle SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_programsingle.cpp
                LIBS vve_fxtestsupport)
  vve_exact_float_target(bench_programsingle)
endif()
