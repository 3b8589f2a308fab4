# Writes OUTPUT, the header naming the commit vessmark-id is built from: its short hash
# and its date (the commit's, not the build's, so a release stays reproducible). Run at
# every build (cmake -P) and written only when it changes, so a new commit rebuilds the
# one file that shows it. The commit is read from cmake/commit.txt where git archive filled
# it in, else asked of git when SOURCE_DIR is a checkout's top; otherwise there is none.
file(READ "${SOURCE_DIR}/cmake/commit.txt" archived)
string(STRIP "${archived}" archived)
set(hash "")
set(date "")
if(archived MATCHES "^([0-9a-f]+) ([0-9]+-[0-9]+-[0-9]+)$")
    set(hash ${CMAKE_MATCH_1})
    set(date ${CMAKE_MATCH_2})
else()
    find_program(GIT_EXECUTABLE git)
    if(GIT_EXECUTABLE)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C "${SOURCE_DIR}" rev-parse --show-toplevel
                        OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                        RESULT_VARIABLE failed)
        file(REAL_PATH "${SOURCE_DIR}" source)
        if(NOT failed AND top)
            file(REAL_PATH "${top}" top)
        endif()
        # Not a parent folder's repository: only the project's own.
        if(NOT failed AND top STREQUAL source)
            execute_process(COMMAND ${GIT_EXECUTABLE} -C "${SOURCE_DIR}" log -1 "--format=%H %cs"
                            OUTPUT_VARIABLE line OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(line MATCHES "^([0-9a-f]+) ([0-9]+-[0-9]+-[0-9]+)$")
                set(hash ${CMAKE_MATCH_1})
                set(date ${CMAKE_MATCH_2})
            endif()
        endif()
    endif()
endif()
if(hash)
    string(SUBSTRING "${hash}" 0 12 hash)
endif()
set(text "#pragma once
// Written by cmake/commit.cmake: the commit this build is from; empty outside git.

#include <string_view>

namespace vessmark {

inline constexpr std::string_view kBuildCommit = \"${hash}\";
inline constexpr std::string_view kBuildCommitDate = \"${date}\";

}  // namespace vessmark
")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" before)
endif()
if(NOT before STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
