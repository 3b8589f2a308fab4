#pragma once
// The whole behaviour of vessmark-id over abstract streams: main only wires them to
// the process, so tests and the benchmark drive the same code without a process.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "identity/identity.h"

namespace vessmark {

inline constexpr std::string_view kIdToolName = "vessmark-id";

inline constexpr int kExitConverted = 0;
inline constexpr int kExitRejected = 1;
inline constexpr int kExitUsage = 2;

struct IdToolIo {
    // Fills the span with the next input bytes as soon as some are available;
    // returns 0 at the end of the input.
    std::function<std::size_t(std::span<char>)> read_input;
    std::function<void(std::string_view)> write_output;
    std::function<void(std::string_view)> write_error;
    // The signed-in account; left empty where the platform has no such registry.
    // May throw vessmark::Exception, whose message is shown unchanged.
    std::function<AccountNumber()> read_active_user;
};

// args excludes the program name. Returns the exit code.
int RunIdTool(std::span<const std::string_view> args, const IdToolIo& io);

}  // namespace vessmark
