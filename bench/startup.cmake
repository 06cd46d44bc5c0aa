# Start-up to the main menu, against the floor program; run bench/startup.sh (see its header).
add_executable(startup_floor ${CMAKE_CURRENT_SOURCE_DIR}/startup_floor.cpp)
target_link_libraries(startup_floor PRIVATE Qt6::Widgets)
set_target_properties(startup_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
# The timer: starts a program and waits for its window with half-millisecond polls.
find_package(X11 REQUIRED)
add_executable(shown_time ${CMAKE_CURRENT_SOURCE_DIR}/shown_time.c)
target_link_libraries(shown_time PRIVATE X11::X11)
set_target_properties(shown_time PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
