#pragma once
// Runs the built vessmark-id as a separate process, the way a user or a script does:
// arguments, standard input, both output streams and the exit code.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vessmark {

struct ProgramResult {
    int exit_code = -1;
    std::string out;  // line ends as "\n" on every platform
    std::string err;
};

// vessmark-id sits beside the test program in the build tree.
ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input = {});
// The same for a copy of it elsewhere.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         std::string_view input = {});

}  // namespace vessmark
