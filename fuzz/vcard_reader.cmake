velkaro_add_fuzzer(vcard_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vcard_reader.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ContactChecks.h
                  LIBS velkaro_contacts)
