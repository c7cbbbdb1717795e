# The package import of the projects folder, with the reader and the project file compiled in
# for coverage; media files are tested by the engine's importer.
vve_add_fuzzer(fuzz_projectimport
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_projectimport.cpp
          ${PROJECT_SOURCE_DIR}/src/project/convert.cpp
          ${PROJECT_SOURCE_DIR}/src/project/documentsstorage.cpp
          ${PROJECT_SOURCE_DIR}/src/project/documentsstorage.h
          ${PROJECT_SOURCE_DIR}/src/project/projectpackage.cpp
          ${PROJECT_SOURCE_DIR}/src/project/projectserializer.cpp
          ${PROJECT_SOURCE_DIR}/src/project/storageui.cpp
  LIBS Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Concurrent vve_document vve_repositories vve_app
       vve_shared vve_shared_document vve_core)
target_include_directories(fuzz_projectimport PRIVATE ${PROJECT_SOURCE_DIR}
                           ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/inc)
set_target_properties(fuzz_projectimport PROPERTIES AUTOMOC ON)
