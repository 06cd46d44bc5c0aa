velkaro_add_fuzzer(vcard_reader SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vcard_reader.cpp LIBS velkaro_contacts)
