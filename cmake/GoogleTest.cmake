# GoogleTest: the installed package for native builds; for cross-builds (and where no
# package is installed) it is built from source with the project's own compiler.
# Sets VESSMARK_HAVE_GTEST and provides GTest::gtest and GTest::gtest_main.

set(VESSMARK_HAVE_GTEST OFF)

if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest CONFIG QUIET)
    if(TARGET GTest::gtest)
        set(VESSMARK_HAVE_GTEST ON)
        return()
    endif()
endif()

set(VESSMARK_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")
if(EXISTS "${VESSMARK_GTEST_SOURCE_DIR}/CMakeLists.txt")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    add_subdirectory("${VESSMARK_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    set(VESSMARK_HAVE_GTEST ON)
else()
    message(WARNING "GoogleTest not found (set VESSMARK_GTEST_SOURCE_DIR); tests are not built")
endif()
