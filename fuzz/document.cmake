# Random edit sequences on a document: undoing all of them, then redoing all of them, must
# restore every clip exactly. The document model is instrumented so coverage guides the fuzzer.
vve_add_fuzzer(fuzz_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_document.cpp
               LIBS vve_document vve_app)
foreach(_lib vve_document vve_repositories vve_app)
  target_compile_options(${_lib} PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endforeach()
