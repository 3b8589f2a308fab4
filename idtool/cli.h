#pragma once
// The whole behaviour of vessmark-id over abstract streams: main only wires them to
// the process, so tests and the benchmark drive the same code without a process.

#include <span>
#include <string_view>

#include "idtool/io.h"

namespace vessmark {

// args excludes the program name. Returns the exit code.
int RunIdTool(std::span<const std::string_view> args, const IdToolIo& io);

}  // namespace vessmark
