velkaro_add_fuzzer(dbf_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/dbf_reader.cpp
                   LIBS velkaro_storage)
