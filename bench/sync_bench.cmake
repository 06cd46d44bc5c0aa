# The three-way merge of a sync over large lists.
if(benchmark_FOUND)
    add_executable(sync_bench ${CMAKE_CURRENT_SOURCE_DIR}/sync_bench.cpp)
    target_link_libraries(sync_bench PRIVATE velkaro_sync benchmark::benchmark)
    set_target_properties(sync_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
