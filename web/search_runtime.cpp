// The search module's memory and its copies: every block drawn in turn from the module's memory,
// grown as needed, and all of it given back at once when a new search begins (vs_targets). A search
// allocates a handful of arrays once and frees nothing until the next, so a general allocator
// (libc's dlmalloc, some 9 KB of code) would only make the page larger. Nothing here is reached
// from more than one thread: a worker runs one instance.
//
// Running out of memory traps, as in runtime.cpp; the page reports the worker's failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "web/search_runtime.h"

extern "C" unsigned char __heap_base;

namespace vessmark::web {
namespace {

constexpr std::uintptr_t kPage = 65536;  // WebAssembly's memory grows by pages
std::uintptr_t next = 0;                 // 0: at __heap_base

}  // namespace

void ReleaseAllMemory() {
    next = 0;
}

}  // namespace vessmark::web

extern "C" void* malloc(std::size_t size) {
    using vessmark::web::kPage;
    using vessmark::web::next;
    if (next == 0) next = reinterpret_cast<std::uintptr_t>(&__heap_base);
    const std::uintptr_t begin = (next + 15) & ~std::uintptr_t{15};
    if (size > SIZE_MAX - begin) __builtin_trap();
    const std::uintptr_t end = begin + size;
    const std::uintptr_t have = __builtin_wasm_memory_size(0) * kPage;
    if (end > have) {
        const std::uintptr_t pages = (end - have + kPage - 1) / kPage;
        if (__builtin_wasm_memory_grow(0, pages) == SIZE_MAX) __builtin_trap();
    }
    next = end;
    return reinterpret_cast<void*>(begin);
}
extern "C" void free(void*) {}

// libc's copies are some 2 KB of code; built with bulk memory (-mbulk-memory), each of
// these is one instruction, memory.copy or memory.fill, not a call back here.
extern "C" void* memcpy(void* to, const void* from, std::size_t size) {
    return __builtin_memcpy(to, from, size);
}
extern "C" void* memmove(void* to, const void* from, std::size_t size) {
    return __builtin_memmove(to, from, size);
}
extern "C" void* memset(void* to, int value, std::size_t size) {
    return __builtin_memset(to, value, size);
}
void* operator new(std::size_t size) {
    return malloc(size);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void*) noexcept {}
void operator delete[](void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}
void operator delete[](void*, std::size_t) noexcept {}

