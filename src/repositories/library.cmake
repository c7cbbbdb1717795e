list(APPEND VVE_FOLDER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/repositorieslog.cpp ${CMAKE_CURRENT_LIST_DIR}/repositorieslog.h
  ${CMAKE_CURRENT_LIST_DIR}/medialibraryitem.cpp ${CMAKE_CURRENT_LIST_DIR}/medialibraryitem.h
  ${CMAKE_CURRENT_LIST_DIR}/mediafolderuuids.h
  ${CMAKE_CURRENT_LIST_DIR}/mediafoldermodel.cpp ${CMAKE_CURRENT_LIST_DIR}/mediafoldermodel.h
  ${CMAKE_CURRENT_LIST_DIR}/basemediarepository.cpp ${CMAKE_CURRENT_LIST_DIR}/basemediarepository.h
  ${CMAKE_CURRENT_LIST_DIR}/definitionfiles.cpp ${CMAKE_CURRENT_LIST_DIR}/definitionfiles.h
  ${CMAKE_CURRENT_LIST_DIR}/repositoryreader.cpp ${CMAKE_CURRENT_LIST_DIR}/repositoryreader.h
  ${CMAKE_CURRENT_LIST_DIR}/effectrepository.cpp ${CMAKE_CURRENT_LIST_DIR}/effectrepository.h
  ${CMAKE_CURRENT_LIST_DIR}/mediafilerepository.cpp ${CMAKE_CURRENT_LIST_DIR}/mediafilerepository.h
  ${CMAKE_CURRENT_LIST_DIR}/medialibrarymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/medialibrarymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/medialibraryimport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libraryui.cpp ${CMAKE_CURRENT_LIST_DIR}/libraryui.h
  ${CMAKE_CURRENT_LIST_DIR}/medialibraryproxymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/medialibraryproxymodel.h
  ${CMAKE_CURRENT_LIST_DIR}/favoritessaver.cpp ${CMAKE_CURRENT_LIST_DIR}/favoritessaver.h
  ${CMAKE_CURRENT_LIST_DIR}/textpresetsrepository.cpp ${CMAKE_CURRENT_LIST_DIR}/textpresetsrepository.h
  ${CMAKE_CURRENT_LIST_DIR}/transitionsrepository.cpp ${CMAKE_CURRENT_LIST_DIR}/transitionsrepository.h)
list(APPEND VVE_FOLDER_PUBLIC_LIBS Qt5::Gui Qt5::Concurrent vve_document platform_files)
# The importer and the engine's capability flags (a cycle of static libraries, which CMake links).
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_core)

# The built-in definition files and their pictures are written at build time by a small program
# from its tables and drawings, and compiled in as the resource "builtin".
set(_vve_builtin_src ${PROJECT_SOURCE_DIR}/resources/builtin)
add_executable(vve_make_builtin
  ${_vve_builtin_src}/make_builtin.cpp ${_vve_builtin_src}/definitions.h ${_vve_builtin_src}/artwork.h
  ${_vve_builtin_src}/artwork_icons.cpp ${_vve_builtin_src}/artwork_stickers.cpp
  ${_vve_builtin_src}/artwork_pictures.cpp)
target_link_libraries(vve_make_builtin PRIVATE Qt5::Gui Qt5::Svg)
set(_vve_builtin_dir ${CMAKE_CURRENT_BINARY_DIR}/builtin)
add_custom_command(OUTPUT ${_vve_builtin_dir}/builtin.qrc
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_vve_builtin_dir}
  COMMAND vve_make_builtin ${_vve_builtin_dir}
  DEPENDS vve_make_builtin
  COMMENT "Writing the built-in definitions and drawing their pictures" VERBATIM)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/qrc_builtin.cpp
  COMMAND Qt5::rcc --name builtin --output ${CMAKE_CURRENT_BINARY_DIR}/qrc_builtin.cpp
          ${_vve_builtin_dir}/builtin.qrc
  DEPENDS ${_vve_builtin_dir}/builtin.qrc
  VERBATIM)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/qrc_builtin.cpp PROPERTIES
  GENERATED TRUE SKIP_AUTOGEN ON SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/qrc_builtin.cpp)
