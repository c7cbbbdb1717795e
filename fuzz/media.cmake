# The media layer is compiled into the fuzzer itself so that it carries the coverage
# instrumentation. Seed it with the generated fixtures (build/fixtures).
vve_add_fuzzer(fuzz_media
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_media.cpp
          ${PROJECT_SOURCE_DIR}/platform/media/sourcereader.cpp
          ${PROJECT_SOURCE_DIR}/platform/media/videosample.cpp
  LIBS platform_common Qt5::Gui PkgConfig::FFMPEG)
target_include_directories(fuzz_media PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
