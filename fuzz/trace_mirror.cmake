velkaro_add_fuzzer(trace_mirror SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/trace_mirror.cpp
                   LIBS velkaro_controls velkaro_link Qt6::Widgets)
