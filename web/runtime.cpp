// The few pieces of the C++ runtime the module needs, so that libc++abi's are never
// linked: they end in std::terminate's message on stderr, which would make the module
// import WASI's file calls (the throwing machinery's traps: cxa_traps.cpp). The module
// imports nothing.
//
// Running out of memory traps (the page reports the worker's failure); the converter
// itself never throws on bad input.

#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    __builtin_trap();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

