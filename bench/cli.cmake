# The command line's start-up against the floor program; run bench/cli_bench.py (see its header).
add_executable(cli_floor ${CMAKE_CURRENT_SOURCE_DIR}/cli_floor.cpp)
target_link_libraries(cli_floor PRIVATE Qt6::Core)
set_target_properties(cli_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Ends a program at its first byte on a pseudo-terminal, for timers of whole processes.
add_executable(first_byte ${CMAKE_CURRENT_SOURCE_DIR}/first_byte.c)
target_link_libraries(first_byte PRIVATE util)
set_target_properties(first_byte PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
