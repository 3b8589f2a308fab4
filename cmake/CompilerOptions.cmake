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
endif()

if(VESSMARK_SANITIZE)
    if(MSVC OR MINGW)
        message(FATAL_ERROR "VESSMARK_SANITIZE is for the native GCC/Clang build")
    endif()
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
