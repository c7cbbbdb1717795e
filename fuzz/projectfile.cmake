# The project-file reader and writer are compiled into the fuzzer for coverage.
vve_add_fuzzer(fuzz_projectfile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_projectfile.cpp
          ${PROJECT_SOURCE_DIR}/src/project/convert.cpp
          ${PROJECT_SOURCE_DIR}/src/project/projectserializer.cpp
          ${PROJECT_SOURCE_DIR}/src/project/storageui.cpp
  LIBS Qt5::Core Qt5::Gui Qt5::Widgets vve_document vve_repositories vve_app vve_shared)
target_include_directories(fuzz_projectfile PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src
                                                    ${PROJECT_SOURCE_DIR}/inc)
