# The editor and its mask from their sources alone, so the target does not wait for the grid.
velkaro_add_fuzzer(edit_mask SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/edit_mask.cpp
                   ${CMAKE_SOURCE_DIR}/storage/EditMask.cpp ${CMAKE_SOURCE_DIR}/controls/MaskEdit.cpp
                   ${CMAKE_SOURCE_DIR}/controls/MaskEdit.h LIBS Qt6::Widgets)
target_include_directories(edit_mask PRIVATE ${CMAKE_SOURCE_DIR})
