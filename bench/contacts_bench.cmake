# Contact import and export: 10,000 vCards into the name list and back out, against appending the
# same rows directly.
if(benchmark_FOUND)
    add_executable(contacts_bench ${CMAKE_CURRENT_SOURCE_DIR}/contacts_bench.cpp)
    target_link_libraries(contacts_bench PRIVATE velkaro_contacts benchmark::benchmark)
    set_target_properties(contacts_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                    ${CMAKE_BINARY_DIR}/bench)
endif()
