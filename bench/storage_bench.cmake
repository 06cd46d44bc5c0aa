# Table benchmarks: appends, lazy opening, re-creating, and appends side by side with shapelib.
find_library(STORAGE_BENCH_SHP NAMES shp)
find_path(STORAGE_BENCH_SHP_INCLUDE NAMES shapefil.h)
if(benchmark_FOUND AND STORAGE_BENCH_SHP AND STORAGE_BENCH_SHP_INCLUDE)
    add_executable(storage_bench ${CMAKE_CURRENT_SOURCE_DIR}/storage_bench.cpp)
    target_include_directories(storage_bench PRIVATE ${STORAGE_BENCH_SHP_INCLUDE})
    target_link_libraries(storage_bench PRIVATE velkaro_storage benchmark::benchmark
                                                ${STORAGE_BENCH_SHP})
    set_target_properties(storage_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                   ${CMAKE_BINARY_DIR}/bench)
endif()
