# Caption frames at 960x540 on one thread: raster presets cached and first rendered, animated
# presets per frame.
if(TARGET vve_directwrite)
  vve_add_bench(bench_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_text.cpp
                LIBS vve_text vve_directwrite vve_dxeffects Qt5::Gui)
  target_include_directories(bench_text PRIVATE ${PROJECT_SOURCE_DIR}/tests/core/text)
  target_compile_definitions(bench_text PRIVATE VVE_TEXT_RESOURCE_DIR="${VVE_TEXT_RESOURCE_DIR}")
endif()
