if(benchmark_FOUND)
    add_executable(bench_receivepath ${CMAKE_CURRENT_SOURCE_DIR}/receivepath.cpp)
    target_link_libraries(bench_receivepath PRIVATE velkaro_link benchmark::benchmark)
    set_target_properties(bench_receivepath PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${CMAKE_BINARY_DIR}/bench)
endif()
