# Writes what vessmark-id --generate KIND writes to OUTPUT, run at build time:
#   cmake -DPROGRAM=<vessmark-id> [-DEMULATOR=<runner>] -DKIND=<kind> -DOUTPUT=<file>
#         -P generate.cmake
# EMULATOR runs a program built for another system (scripts/wine-run for the cross-built
# Windows one).
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --generate ${KIND}
                OUTPUT_FILE ${OUTPUT}.partial RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${OUTPUT}.partial)
    message(FATAL_ERROR "${PROGRAM} --generate ${KIND} failed: ${result}")
endif()
file(RENAME ${OUTPUT}.partial ${OUTPUT})
