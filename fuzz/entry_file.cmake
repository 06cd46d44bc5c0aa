velkaro_add_fuzzer(entry_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/entry_file.cpp
                   ${CMAKE_SOURCE_DIR}/tools/sim/EntryFile.cpp)
target_include_directories(entry_file PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(entry_file PROPERTIES AUTOMOC OFF AUTOUIC OFF)
