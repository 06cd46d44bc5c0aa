velkaro_add_fuzzer(table_writer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/table_writer.cpp
                   LIBS velkaro_storage)
