if(TARGET vve_fxtestsupport)
  vve_add_bench(bench_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_effects.cpp
                LIBS vve_fxtestsupport vve_dxeffects)
  vve_exact_float_target(bench_effects)
endif()
