# How tests are registered, for tests/, bench/ and fuzz/ alike.
#
# vessmark_add_test(<name> [SOURCES <file>...] [LIBS <library>...])
#   The GoogleTest program <name>, built from <name>.cpp beside the calling CMakeLists.txt
#   (SOURCES only where a program is more than that one file), linked with LIBS and
#   gtest_main. Natively each test case becomes a ctest test of its own; in the Windows
#   cross-build the program runs whole under Wine, registered as vessmark_add_wine_test
#   registers it.
#
# vessmark_add_wine_test(<name> COMMAND <command> [<arg>...] [TIMEOUT <seconds>])
#   The ctest test <name>, running COMMAND. In the Windows cross-build it runs in the
#   build tree's Wine prefix, ${VESSMARK_WINEPREFIX} (<build dir>/wineprefix, handed to
#   scripts/wine-run as $VESSMARK_WINEPREFIX), and only one such test runs at a time: they
#   share that prefix's registry, and its display. An executable target as COMMAND goes
#   through scripts/wine-run by itself (CMAKE_CROSSCOMPILING_EMULATOR); a script calls
#   scripts/wine-run, or is given ${CMAKE_CROSSCOMPILING_EMULATOR} to call. TIMEOUT
#   replaces the preset's. In a native build the command runs as it is.

include(GoogleTest)

set(VESSMARK_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)

function(vessmark_add_wine_test name)
    cmake_parse_arguments(arg "" "TIMEOUT" "COMMAND" ${ARGN})
    if(NOT arg_COMMAND)
        message(FATAL_ERROR "vessmark_add_wine_test(${name}): no COMMAND")
    endif()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
    if(arg_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    endif()
    if(CMAKE_CROSSCOMPILING)
        set_tests_properties(${name} PROPERTIES
            RESOURCE_LOCK wineprefix
            ENVIRONMENT "VESSMARK_WINEPREFIX=${VESSMARK_WINEPREFIX}")
    endif()
endfunction()

function(vessmark_add_test name)
    cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT arg_SOURCES)
        set(arg_SOURCES ${name}.cpp)
    endif()
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main vessmark_options)
    if(CMAKE_CROSSCOMPILING)
        vessmark_add_wine_test(${name} COMMAND ${name})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
    endif()
endfunction()
