velkaro_add_fuzzer(version_record SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/version_record.cpp
                   ${CMAKE_SOURCE_DIR}/settings/VersionRecord.cpp LIBS Qt6::Core)
target_include_directories(version_record PRIVATE ${CMAKE_SOURCE_DIR})
