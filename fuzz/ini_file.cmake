# Compiled from the one source it needs, so the target does not wait for the whole settings folder.
velkaro_add_fuzzer(ini_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_file.cpp
                   ${CMAKE_SOURCE_DIR}/settings/IniFile.cpp LIBS Qt6::Core)
target_include_directories(ini_file PRIVATE ${CMAKE_SOURCE_DIR})
