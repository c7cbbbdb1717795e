# The document's self-check of the invariants its views rely on.
list(APPEND VVE_FOLDER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/documentcheck.cpp)
