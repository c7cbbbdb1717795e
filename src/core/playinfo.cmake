# What plays at a timeline position, and the per-document index of play informations. Every
# document owns an index, so both are built into the document library (src/document/playinfo.cmake);
# this name stays for the code that links them.
add_library(vve_playinfo INTERFACE)
target_link_libraries(vve_playinfo INTERFACE vve_document)
