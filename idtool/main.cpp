// vessmark-id: wires the converter to this process's streams and, on Windows, to the
// registry lookup the window uses.

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "idtool/cli.h"

#ifdef _WIN32
#include <io.h>

#include "activeuser/activeuser.h"
#include "dllsearch/dll_search.h"
#else
#include <unistd.h>
#endif

namespace {

// Returns as soon as some input is there, unlike fread, so typed lines get answers.
std::size_t ReadStandardInput(std::span<char> buffer) {
    for (;;) {
#ifdef _WIN32
        const int count = _read(0, buffer.data(), static_cast<unsigned>(buffer.size()));
#else
        const ssize_t count = read(0, buffer.data(), buffer.size());
#endif
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR) return 0;
    }
}

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    vessmark::LimitDllSearchToSystemFolder();
#endif
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    vessmark::IdToolIo io;
    io.read_input = ReadStandardInput;
    io.write_output = [](std::string_view text) { Write(stdout, text); };
    io.write_error = [](std::string_view text) { Write(stderr, text); };
#ifdef _WIN32
    io.read_active_user = [] { return vessmark::ReadActiveUser(); };
#endif
    try {
        const int code = vessmark::RunIdTool(args, io);
        if (std::ferror(stdout)) {
            Write(stderr, "vessmark-id: cannot write the output\n");
            return vessmark::kExitRejected;
        }
        return code;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vessmark-id: %s\n", error.what());
        return vessmark::kExitRejected;
    }
}
