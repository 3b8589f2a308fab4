# Flags shared by every target of the project, behind compiler checks so the same
# project builds with GCC, Clang, MinGW-w64 and MSVC.

add_library(vessmark_options INTERFACE)
# Sources include project headers by their path from the top: "identity/identity.h".
target_include_directories(vessmark_options INTERFACE ${PROJECT_SOURCE_DIR})

if(MSVC)
    target_compile_options(vessmark_options INTERFACE /W4 /utf-8 /permissive-)
    target_compile_definitions(vessmark_options INTERFACE _CRT_SECURE_NO_WARNINGS)
    # Static runtime: the program must run without any redistributable installed.
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>" CACHE STRING "" FORCE)
else()
    target_compile_options(vessmark_options INTERFACE -Wall -Wextra -Wpedantic -Wconversion
                                                      -Wno-sign-conversion)
endif()

if(WIN32)
    target_compile_definitions(vessmark_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN
                                                          NOMINMAX _WIN32_WINNT=0x0600)
endif()

if(MINGW)
    # Self-contained executables: no libgcc, libstdc++ or winpthread DLLs beside them.
    add_link_options(-static -static-libgcc -static-libstdc++)
    # Reproducible: two builds of one commit give the same bytes, so no link time.
    add_link_options(-Wl,--no-insert-timestamp)
endif()

if(NOT MSVC)
    # Reproducible wherever the sources and the build tree lie: paths the compiler
    # records (__FILE__, debug information) are written relative to them.
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                        -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

if(VESSMARK_SANITIZE)
    if(MSVC OR MINGW)
        message(FATAL_ERROR "VESSMARK_SANITIZE is for the native GCC/Clang build")
    endif()
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# A program whose entry is wWinMain or wmain: MinGW-w64 needs -municode to pick it, MSVC
# picks it by itself.
function(vessmark_wide_entry target)
    if(MINGW)
        target_link_options(${target} PRIVATE -municode)
    endif()
endfunction()

# Small images, where the toolchain can: every function in its own section so that the
# linker drops what is unused, and release builds stripped. vessmark_small_code for the
# libraries an executable is built from, vessmark_small_executable for the executable.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
check_cxx_compiler_flag(-ffunction-sections VESSMARK_HAVE_FUNCTION_SECTIONS)
check_linker_flag(CXX -Wl,--gc-sections VESSMARK_HAVE_GC_SECTIONS)

function(vessmark_small_code)
    if(VESSMARK_HAVE_FUNCTION_SECTIONS AND VESSMARK_HAVE_GC_SECTIONS)
        foreach(target ${ARGN})
            target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
        endforeach()
    endif()
endfunction()

function(vessmark_small_executable target)
    vessmark_small_code(${target})
    if(VESSMARK_HAVE_FUNCTION_SECTIONS AND VESSMARK_HAVE_GC_SECTIONS)
        target_link_options(${target} PRIVATE -Wl,--gc-sections)
    endif()
    if(NOT MSVC)
        target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
    endif()
endfunction()

# OpenSSL 3 deprecates MD5(), still its fastest path for one message; the benchmark and
# the fuzz target compare against it on purpose.
set(VESSMARK_ALLOW_DEPRECATED $<IF:$<CXX_COMPILER_ID:MSVC>,/wd4996,-Wno-deprecated-declarations>)
