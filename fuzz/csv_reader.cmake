velkaro_add_fuzzer(csv_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/csv_reader.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ContactChecks.h
                  LIBS velkaro_contacts)
