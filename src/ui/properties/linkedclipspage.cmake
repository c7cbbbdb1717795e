# The base of the overlay pages (picture-in-picture and stickers): the owner's linked clips made,
# changed and removed from the project's media library.
list(APPEND VVE_FOLDER_SOURCES
     ${CMAKE_CURRENT_LIST_DIR}/linkedclipspage.cpp ${CMAKE_CURRENT_LIST_DIR}/linkedclipspage.h)
list(APPEND VVE_FOLDER_PRIVATE_LIBS vve_ui vve_ui_player vve_ui_library vve_repositories vve_app)
