# velkaro_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One Qt Test executable per unit, with the helpers all test folders share (tests/support); every
# test runs offscreen unless the test sets its own platform.
function(velkaro_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velkaro_test_support ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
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
