velkaro_add_fuzzer(receivestream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/receivestream.cpp
                   LIBS velkaro_link)
