# Every folder's CMakeLists calls vve_add_subdirs(): it adds each sub-folder that has a
# CMakeLists.txt and includes each *.cmake fragment of the folder, so areas that share a
# folder (src/core) each own a fragment and nobody edits a common list.
macro(vve_add_subdirs)
  file(GLOB _vve_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _vve_children)
  foreach(_vve_child IN LISTS _vve_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_vve_child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_vve_child}/CMakeLists.txt)
      add_subdirectory(${_vve_child})
    elseif(_vve_child MATCHES "\\.cmake$")
      include(${CMAKE_CURRENT_SOURCE_DIR}/${_vve_child})
    endif()
  endforeach()
endmacro()

set(VVE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Runs a test under an X server of its own (`xvfb-run -a [-s ARGS]` without its race for a
# display number when tests start together).
set(VVE_XVFB_RUN ${PROJECT_SOURCE_DIR}/scripts/xvfb-run-free)

# vve_add_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE_DIRS ...])
# A static library for one area. The repository root, src/ and inc/ are on every include path,
# so headers are included as "core/time.h", "vordesktopapp/vorlogger.h", "platform/gfx/...".
function(vve_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC
    ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/inc ${A_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC Qt5::Core ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  target_compile_options(${name} PRIVATE ${VVE_WARNINGS})
  # The string-building rules are the library's own: code that links it keeps its meaning.
  target_compile_definitions(${name} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER
                                     PUBLIC QT_DEPRECATED_WARNINGS)
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  set_property(GLOBAL APPEND PROPERTY VVE_ALL_LIBS ${name})
endfunction()

# vve_test_compile_options(target): how every test program is compiled. Each test source sees
# tests/common/testwaits.h first, so QtTest's waits get ceilings that hold on a loaded machine.
# In a unity build the header goes into the unity source, not onto the command line: a forced
# include would also reach the target's mocs_compilation.cpp, which is empty in most tests and
# then costs as much to compile as QtCore takes to parse, once per test program.
# (A precompiled header shared by the tests was measured and cost more than it saved: with Qt
# Widgets and QtTest it is some 160 MB, and loading it took as long as parsing what a test uses.)
function(vve_test_compile_options target)
  target_compile_options(${target} PRIVATE ${VVE_WARNINGS})
  get_target_property(_unity ${target} UNITY_BUILD)
  if(_unity)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE
                          "#include \"${PROJECT_SOURCE_DIR}/tests/common/testwaits.h\"")
  else()
    target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/common/testwaits.h)
  endif()
  # The code under test is in the libraries, built optimised; the test bodies themselves are
  # glue, and some two hundred and fifty of them are compiled on every clean build: without
  # optimisation they compile in a third less time than at -O2 and keep the asserts. (Tests
  # whose bodies run pixel code set their own level, after this.)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# vve_add_test(name SOURCES ... LIBS ... [MEDIA] [LABELS ...] [ENV ...])
# One QtTest executable, registered with ctest, headless. MEDIA: the test uses the generated
# media fixtures (tests/common/testfixtures.h); ctest then runs the fixture set-up first.
function(vve_add_test name)
  cmake_parse_arguments(A "MEDIA;NO_UNITY" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test vve_testsupport ${A_LIBS})
  if(NOT A_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  vve_test_compile_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VVE_FIXTURE_DIR=${VVE_FIXTURE_DIR};VVE_FFMPEG=${VVE_FFMPEG_PROGRAM};${A_ENV}"
    LABELS "${A_LABELS}")
  if(A_MEDIA)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED vve_media)
  endif()
endfunction()

# vve_add_bench(name SOURCES ... LIBS ...): one Google Benchmark executable (not run by ctest).
function(vve_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  target_compile_options(${name} PRIVATE ${VVE_WARNINGS})
endfunction()

# vve_add_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target, built only with VVE_BUILD_FUZZ.
function(vve_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

# Pixel code must give the same bytes in every build type and on every thread count.
function(vve_exact_float_target name)
  target_compile_options(${name} PRIVATE -O3 -ffp-contract=off -fno-fast-math)
endfunction()

# vve_folder_library(name [PUBLIC_LIBS ...]): the one static library of a source folder whose
# classes come from several areas. Each area owns a fragment <area>.cmake in the folder that
# appends to VVE_FOLDER_SOURCES, VVE_FOLDER_PUBLIC_LIBS and VVE_FOLDER_PRIVATE_LIBS.
# Sub-folders with a CMakeLists.txt are added as usual.
macro(vve_folder_library name)
  cmake_parse_arguments(_VF "" "" "PUBLIC_LIBS" ${ARGN})
  set(VVE_FOLDER_SOURCES "")
  set(VVE_FOLDER_PUBLIC_LIBS ${_VF_PUBLIC_LIBS})
  set(VVE_FOLDER_PRIVATE_LIBS "")
  vve_add_subdirs()
  if(VVE_FOLDER_SOURCES)
    vve_add_library(${name} SOURCES ${VVE_FOLDER_SOURCES}
                    PUBLIC_LIBS ${VVE_FOLDER_PUBLIC_LIBS} PRIVATE_LIBS ${VVE_FOLDER_PRIVATE_LIBS})
  endif()
endmacro()

# Every library made by vve_add_library is linked into the program.
define_property(GLOBAL PROPERTY VVE_ALL_LIBS BRIEF_DOCS "libraries" FULL_DOCS "libraries")
