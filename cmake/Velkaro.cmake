# The system's Python lists the rows of split tests; it starts faster than a wrapper on PATH.
find_program(VELKARO_SPLIT_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# Tests keep line tables only: a failing test's backtrace still names files and lines, and a test
# compiles in 15 to 35 per cent less time than with full debug information. The program keeps it.
function(velkaro_test_debug_info target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# velkaro_add_test(<name> SOURCES <files...> LIBS <targets...> [SPLIT])
# One Qt Test executable per unit, with the helpers all test folders share (tests/support); every
# test runs offscreen unless the test sets its own platform. SPLIT enters each data row (each
# function without data) as a CTest entry of its own, "<name>:<function>:<tag>", so that a
# program that mostly waits on the adapter runs beside itself. CTest asks the program for its rows
# when it starts (again whenever the program was built anew), so none can be left out.
function(velkaro_add_test name)
    cmake_parse_arguments(ARG "SPLIT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velkaro_test_support ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_precompile_headers(${name} REUSE_FROM velkaro_test_headers)
    velkaro_test_debug_info(${name})
    # A test's moc output is included by its own source; the empty unit left would only load the
    # header.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    set(timeout 300)
    set(environment
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
    if(NOT ARG_SPLIT)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${environment}")
        return()
    endif()
    set(rows ${CMAKE_CURRENT_BINARY_DIR}/${name}_rows.cmake)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
    set(program $<TARGET_FILE:${name}>)
    set(script ${CMAKE_SOURCE_DIR}/cmake/split-test-rows.py)
    # Asked again only when the program or the script changed since the last listing.
    file(GENERATE OUTPUT ${include} CONTENT "if([==[${program}]==] IS_NEWER_THAN [==[${rows}]==]
   OR [==[${script}]==] IS_NEWER_THAN [==[${rows}]==])
  execute_process(COMMAND [==[${VELKARO_SPLIT_PYTHON3}]==] [==[${script}]==]
    --name [==[${name}]==] --program [==[${program}]==] --output [==[${rows}]==]
    --working-directory [==[${CMAKE_CURRENT_BINARY_DIR}]==] --timeout ${timeout}
    --environment [==[${environment}]==])
endif()
include([==[${rows}]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# velkaro_add_library(<name> SOURCES <files...> LIBS <targets...>)
# A folder's static library; a folder with no sources yet stands as an interface library.
function(velkaro_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    list(FILTER ARG_SOURCES INCLUDE REGEX "\\.(cpp|h|ui)$")
    set(cpp ${ARG_SOURCES})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${name} STATIC ${ARG_SOURCES})
        # Fuzz targets steer by the coverage of the code they reach, not only of their entry.
        if(VELKARO_FUZZ)
            target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
        endif()
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    endif()
endfunction()
