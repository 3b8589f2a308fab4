# cmake -DSOURCE=<tests/web> -DDESTINATION=<folder> -DNPM=<npm> -P npm_ci.cmake
# Installs exactly what package-lock.json pins into DESTINATION. No browser is ever
# downloaded: puppeteer-core has no install step of its own, no package's install
# script runs (--ignore-scripts), and PUPPETEER_SKIP_DOWNLOAD says the same to anything
# that would look.
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${DESTINATION})
set(ENV{PUPPETEER_SKIP_DOWNLOAD} true)
execute_process(COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${DESTINATION} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${DESTINATION}: ${result}")
endif()
