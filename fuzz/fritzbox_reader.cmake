velkaro_add_fuzzer(fritzbox_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fritzbox_reader.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ContactChecks.h
                  LIBS velkaro_contacts)
