# Grid over a large table against a small one: showing, jumping to the last row, memory.
if(benchmark_FOUND)
    add_executable(grid_bench ${CMAKE_CURRENT_SOURCE_DIR}/grid_bench.cpp)
    target_link_libraries(grid_bench PRIVATE velkaro_controls velkaro_storage Qt6::Widgets
                                             benchmark::benchmark)
    set_target_properties(grid_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
