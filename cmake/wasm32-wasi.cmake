# The page's converter as WebAssembly, with clang's own wasm32-wasi target and Debian's
# wasi-libc and libc++ built for it (wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32: about 13 MB, installed in seconds
# by scripts/setup). Emscripten would bring its own LLVM, Node and Python, some 800 MB,
# for a browser runtime the page does not need: the module exports plain C functions over
# its linear memory, imports nothing, and the page's own script instantiates it.
#
# The module has no entry point and never calls into stdio: a library with exported
# functions ("reactor"), so the page needs no WASI system-call shims at all.
# CMake 3.25 has no platform file for WASI; nothing here needs one.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

find_program(VESSMARK_WASM_CLANG NAMES clang-14 clang REQUIRED)
find_program(VESSMARK_WASM_CLANGXX NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_C_COMPILER ${VESSMARK_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${VESSMARK_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Debian's clang finds wasi-libc's and libc++'s headers and libraries for this target
# under /usr by itself (the multiarch wasm32-wasi folders): no sysroot to give.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# A library, not a program: CMake's compiler check links without _start.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Debian's wasm32 libc++ has no exception support to link (and the converter's per-line
# path throws nothing on bad input). Its out-of-line std::string members come from the
# headers instead of libc++.a, where the prebuilt copies reach std::terminate's message
# on stderr and with it WASI's fd_write.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -D_LIBCPP_DISABLE_EXTERN_TEMPLATE")
set(VESSMARK_WEB ON CACHE BOOL "Build only the portable converter and the page" FORCE)

# CMake appends its own Release flags (-O3) to these, and the last -O wins: the size the
# page needs is asked for by the top CMakeLists.txt's web branch (-Oz), after them.
set(CMAKE_C_FLAGS_RELEASE_INIT "-DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-DNDEBUG")
