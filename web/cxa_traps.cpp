// The C++ runtime's throwing machinery, met with a trap in both of the page's modules, so
// that libc++abi's is never linked: it ends in std::terminate's message on stderr, which
// would make a module import WASI's file calls. identity/ holds one throw, in the window's
// StrToInt64, which the page never calls (the linker drops it); nothing the page runs
// throws.

#include <cstddef>

extern "C" {
[[noreturn]] void* __cxa_allocate_exception(std::size_t) {
    __builtin_trap();
}
[[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) {
    __builtin_trap();
}
[[noreturn]] void __cxa_pure_virtual() {
    __builtin_trap();
}
}
