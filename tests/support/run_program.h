#pragma once
// Runs the built vessmark-id as a separate process, the way a user or a script does:
// arguments, standard input, both output streams and the exit code.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vessmark {

struct ProgramResult {
    int exit_code = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;  // line ends as "\n" on every platform
    std::string err;
    std::string raw_out;  // as written: "\r\n" on Windows
    long peak_kib = 0;    // Linux, In::pipe: the program's peak resident memory while fed
};

// vessmark-id sits beside the test program in the build tree.
ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input = {});
// The same for a copy of it elsewhere.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string_view input = {});
// Standard error sent where standard output goes, as `2>&1` does: out holds both streams
// in the order they were written, and err nothing.
ProgramResult RunIdToolProgramOneStream(const std::vector<std::string>& args,
                                        std::string_view input = {});

#ifndef _WIN32
// Streams other than plain files, for the failures a user's shell can give.
struct ProgramStreams {
    enum class In { file, directory, closed, pipe, terminal } in = In::file;
    enum class Out { file, device_full, closed_pipe } out = Out::file;
    std::size_t filler = 0;  // In::pipe: this many 'x' bytes follow the input
    bool ignore_sigpipe = false;
    bool error_to_output = false;  // Out::file: standard error there too, as `2>&1`
};
ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input,
                               const ProgramStreams& streams);
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string_view input, const ProgramStreams& streams);
#endif

}  // namespace vessmark
