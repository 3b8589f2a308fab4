# cmake -DSOURCE=<tests/web> -DDESTINATION=<folder> -DNPM=<npm> -P npm_ci.cmake
# Installs exactly what package-lock.json pins into DESTINATION; no browser is downloaded
# (playwright-core never does).
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DESTINATION})
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${DESTINATION} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${DESTINATION}: ${result}")
endif()
