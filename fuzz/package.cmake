# The reader is compiled into the fuzzer itself so that it carries the coverage instrumentation.
vve_add_fuzzer(fuzz_package
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_package.cpp
          ${PROJECT_SOURCE_DIR}/src/project/projectpackage.cpp
  LIBS Qt5::Core)
target_include_directories(fuzz_package PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
