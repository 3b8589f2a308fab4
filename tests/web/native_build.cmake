# cmake -DSOURCE=<project> -DBINARY=<folder> -P native_build.cmake
# The native vessmark-id the page's output is compared with: a release build of the same
# sources, without tests or benchmarks.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCMAKE_BUILD_TYPE=Release
                        -DVESSMARK_BUILD_TESTS=OFF -DVESSMARK_BUILD_BENCH=OFF
                RESULT_VARIABLE result OUTPUT_QUIET)
if(result EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target vessmark-id -j 2
                    RESULT_VARIABLE result OUTPUT_QUIET)
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "could not build the native vessmark-id in ${BINARY} (scripts/setup "
                        "installs what it needs): ${result}")
endif()
