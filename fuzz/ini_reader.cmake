velkaro_add_fuzzer(ini_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ini_reader.cpp LIBS velkaro_settings)
