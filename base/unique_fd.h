#pragma once
// A POSIX file descriptor's owner: closed once, on every path.

#include <unistd.h>

#include "base/unique_any.h"

namespace vessmark {

using unique_fd = unique_any<int, ::close, -1>;

}  // namespace vessmark
