velkaro_add_fuzzer(trace_bounds SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trace_bounds.cpp
                   LIBS velkaro_link)
