# The command line's start-up against the floor program; run bench/cli_bench.py (see its header).
add_executable(cli_floor ${CMAKE_CURRENT_SOURCE_DIR}/cli_floor.cpp)
target_link_libraries(cli_floor PRIVATE Qt6::Core)
set_target_properties(cli_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The same command line without the windows: --as-needed drops every library it does not call.
add_executable(cli_core_only ${CMAKE_CURRENT_SOURCE_DIR}/cli_core_main.cpp)
target_link_libraries(cli_core_only PRIVATE velkaro_cli)
target_link_options(cli_core_only PRIVATE -Wl,--as-needed)
set_target_properties(cli_core_only PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
