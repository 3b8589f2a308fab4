#pragma once
// The whole behaviour of vessmark-id over abstract streams: main only wires them to
// the process, so tests and the benchmark drive the same code without a process.

#include <span>
#include <string>
#include <string_view>

#include "idtool/io.h"
#include "idtool/options.h"

namespace vessmark {

// --version's line: the version, and the commit built from (short hash, its date), or
// that there is none.
std::string VersionText(std::string_view commit, std::string_view date);

// args excludes the program name. Returns the exit code (kExitStatuses).
int RunIdTool(std::span<const std::string_view> args, const IdToolIo& io);

}  // namespace vessmark
