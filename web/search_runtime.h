#pragma once
// The search module's allocator (search_runtime.cpp): blocks drawn in turn, all given
// back at once.

namespace vessmark::web {

// Every block allocated so far is free again: only when none is in use.
void ReleaseAllMemory();

}  // namespace vessmark::web
