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
