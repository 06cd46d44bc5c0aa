# Resident memory of a trace at its bound, shown and hidden (a plain program, no Google Benchmark).
add_executable(bench_tracememory ${CMAKE_CURRENT_SOURCE_DIR}/tracememory.cpp)
target_link_libraries(bench_tracememory PRIVATE velkaro_namelist)
set_target_properties(bench_tracememory PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                   ${CMAKE_BINARY_DIR}/bench)
