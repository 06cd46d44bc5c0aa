# The check before an upload and the list windows' search, over tables of many rows.
if(benchmark_FOUND)
    add_executable(uploadcheck_bench ${CMAKE_CURRENT_SOURCE_DIR}/uploadcheck_bench.cpp)
    target_link_libraries(uploadcheck_bench PRIVATE velkaro_uploadcheck velkaro_listwindow
                                                    benchmark::benchmark)
    set_target_properties(uploadcheck_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${CMAKE_BINARY_DIR}/bench)
endif()
