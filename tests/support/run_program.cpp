/*
 * Runs a program as a child process with given arguments and input, waits for it and returns its
 * exit code and what it wrote. A run names three temporary files, writes the input to the first,
 * lets the platform's Run start the child and wait, and only then reads the outputs back; the
 * files are deleted when the StreamFiles object goes. Windows and POSIX have their own Run and
 * ProgramPath behind the same public functions. Only the POSIX side can replace the files with a
 * pipe, a terminal or a failing output, as ProgramStreams asks.
 */
#include "run_program.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "base/handles.h"
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace vessmark {

namespace {

namespace fs = std::filesystem;

// Standard input and the two outputs go through files, so a child that writes more
// than a pipe holds can never deadlock against a parent that is still writing.
struct StreamFiles {
    fs::path in, out, err;

    // Only the names are made here, not the files. The process id keeps test programs running side
    // by side apart, and the atomic counter does so for runs within one of them, threads included.
    StreamFiles() {
        static std::atomic<int> counter{0};
#ifdef _WIN32
        const auto pid = GetCurrentProcessId();
#else
        const auto pid = getpid();
#endif
        const std::string stem =
            "vessmark-idtool-" + std::to_string(pid) + "-" + std::to_string(counter++);
        const fs::path dir = fs::temp_directory_path();
        in = dir / (stem + ".in");
        out = dir / (stem + ".out");
        err = dir / (stem + ".err");
    }
    ~StreamFiles() {
        // The error_code overload reports failure without throwing, as a destructor needs. A file
        // may never have been created, such as the error file of a POSIX run with both outputs in
        // one stream.
        std::error_code ignored;
        for (const fs::path* p : {&in, &out, &err}) fs::remove(*p, ignored);
    }
    // A copy would delete the same files a second time, possibly while the other object still
    // needs them.
    StreamFiles(const StreamFiles&) = delete;
    StreamFiles& operator=(const StreamFiles&) = delete;
};

// Binary mode passes the input on byte for byte; text mode on Windows would turn each "\n" into
// "\r\n".
void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened reads as empty text, the same as one the child left empty.
std::string ReadRaw(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ReadFile(const fs::path& path) {
    std::string text = ReadRaw(path);
#ifdef _WIN32
    // The program writes Windows' line end, CRLF, as Windows tools do.
    std::string plain;
    // Drops a '\r' only when a '\n' follows directly: "a\r\nb\rc" becomes "a\nb\rc". A test that
    // cares about the line ends themselves has raw_out.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain.push_back(text[i]);
    }
    text = std::move(plain);
#endif
    return text;
}

#ifdef _WIN32

fs::path ProgramPath() {
    // GetModuleFileNameW returns the length without the terminating zero, and the buffer is cut to
    // it. The program is expected in the same folder as the test executable.
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return fs::path(self).parent_path() / L"vessmark-id.exe";
}

// Quoted so that the child's C runtime splits the command line back into these words.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote: there they are doubled and one more
        // escapes the quote, so one backslash and a quote become three backslashes and a quote.
        // Before other characters they stay as they are.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    // Backslashes at the end stand before the closing quote and are doubled, or the last one would
    // escape it and join this word to the next.
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

int Run(const fs::path& program, const std::vector<std::string>& args, const StreamFiles& files,
        bool error_to_output) {
    // The TRUE makes the handles opened with this inheritable; without it the child could not use
    // them as its standard streams.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::wstring line;
    AppendQuoted(line, program.wstring());
    for (const std::string& arg : args) {
        line.push_back(L' ');
        std::wstring wide(arg.size(), L'\0');
        // UTF-16 never needs more units than UTF-8 has bytes, so the buffer is large enough. An
        // empty argument converts to length 0 and still reaches the child as a pair of quotes.
        wide.resize(static_cast<std::size_t>(
            MultiByteToWideChar(CP_UTF8, 0, arg.data(), static_cast<int>(arg.size()), wide.data(),
                                static_cast<int>(wide.size()))));
        AppendQuoted(line, wide);
    }
    PROCESS_INFORMATION info{};
    {
        // These three handles last only until the child has started, which keeps its own inherited
        // copies. Once it has ended, this function holds none of the files open when they are read
        // back and deleted.
        const unique_hfile in(CreateFileW(files.in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        const unique_hfile out(CreateFileW(files.out.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
        const unique_hfile err(CreateFileW(files.err.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                           &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
        if (!in || !out || !err) throw std::runtime_error("cannot open the stream files");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        // One handle for both: one file position, each write where the last one ended.
        startup.hStdError = error_to_output ? out.get() : err.get();
        // Wine now and then refuses a start among many quick ones on a busy machine; a
        // second try tells that apart from a program that cannot start at all.
        bool started = false;
        DWORD error = 0;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            // CreateProcessW may write into the command line, so it gets the string's own buffer.
            started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &info) != 0;
            if (!started) {
                // Read at once, before Sleep or another call can change the thread's last error.
                error = GetLastError();
                Sleep(200);
            }
        }
        if (!started) {
            throw std::runtime_error("cannot start vessmark-id.exe: error " +
                                     std::to_string(error));
        }
    }
    // CreateProcessW leaves both handles to the caller; these owners close them on return.
    const unique_handle process(info.hProcess);
    const unique_handle thread(info.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

#else

fs::path ProgramPath() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "vessmark-id";
}

// The child's own peak resident memory so far. (wait4's figure would include the
// memory of this process at the fork, which exec does not forget.)
long PeakKib(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Given "VmHWM:    3456 kB", substr skips the 6 characters of the label, and stol skips
        // the blanks and stops at the unit, giving 3456. Without such a line, as for a process
        // that has already ended, the result is 0.
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

struct Outcome {
    // Stays -1 when a signal ended the child; signal then holds its number, and is 0 after a
    // normal exit.
    int exit_code = -1;
    int signal = 0;
    long peak_kib = 0;
};

Outcome Run(const fs::path& program, const std::vector<std::string>& args, const StreamFiles& files,
            std::string_view input, const ProgramStreams& streams) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    // execv wants writable char pointers, so the arguments are copied. Neither name nor copies may
    // change after this, or the pointers in argv would dangle.
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    int terminal = -1;
    using In = ProgramStreams::In;
    if (streams.in == In::pipe && pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
    if (streams.out == ProgramStreams::Out::closed_pipe && pipe(out_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // With the read end closed before the fork, neither process holds a reader, so the child's
    // first write already fails.
    if (streams.out == ProgramStreams::Out::closed_pipe) close(out_pipe[0]);
    if (streams.in == In::terminal) {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
    }

    long peak_kib = 0;
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        int in = -1;
        switch (streams.in) {
            case In::file:
                in = open(files.in.c_str(), O_RDONLY);
                break;
            case In::directory:
                in = open("/", O_RDONLY);
                break;
            case In::closed:
                break;
            case In::pipe:
                in = in_pipe[0];
                // The child must not keep a write end of its own input, or it would never see the
                // end of that input.
                close(in_pipe[1]);
                break;
            case In::terminal:
                in = open(ptsname(terminal), O_RDWR | O_NOCTTY);
                break;
        }
        int out = -1;
        switch (streams.out) {
            case ProgramStreams::Out::file:
                out = open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                break;
            case ProgramStreams::Out::device_full:
                out = open("/dev/full", O_WRONLY);
                break;
            case ProgramStreams::Out::closed_pipe:
                out = out_pipe[1];
                break;
        }
        // Sharing one descriptor means sharing one file position, so both outputs land in the
        // order written. Opening the file twice would let them overwrite each other.
        const int err = streams.error_to_output
                            ? out
                            : open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit leaves without flushing buffers or running exit handlers copied from the test
        // process. The caller sees 126 for streams that could not be set up and 127 for a program
        // that could not be started.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (streams.in == In::closed) {
            close(0);
        } else if (in < 0 || dup2(in, 0) < 0) {
            _exit(126);
        }
        if (streams.ignore_sigpipe) signal(SIGPIPE, SIG_IGN);  // kept across exec
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (streams.out == ProgramStreams::Out::closed_pipe) close(out_pipe[1]);
    if (streams.in == In::pipe) {
        // Without this close the parent would itself count as a reader, and once the child stopped
        // reading, a write to the full pipe would block forever instead of failing.
        close(in_pipe[0]);
        // The child may stop reading early; a write it refuses is not the test's failure.
        const auto old = signal(SIGPIPE, SIG_IGN);
        // write may take only part of the text, so the rest is offered again. False means that the
        // child no longer reads, and the sending stops.
        const auto put = [&](std::string_view text) {
            while (!text.empty()) {
                const ssize_t n = write(in_pipe[1], text.data(), text.size());
                if (n <= 0) return false;
                text.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
        };
        bool open_pipe = put(input);
        const std::string filler(std::size_t{1} << 16, 'x');
        // Sends the filler in blocks of up to 65536 bytes: 100000 bytes go as 65536 and then
        // 34464.
        for (std::size_t left = streams.filler; open_pipe && left > 0;) {
            const std::size_t n = std::min(left, filler.size());
            open_pipe = put(std::string_view(filler).substr(0, n));
            left -= n;
            // Measured while the child is still there, since the figure is gone once it has ended.
            // A run without filler therefore reports 0.
            peak_kib = std::max(peak_kib, PeakKib(child));
        }
        // This is the child's end of input, so it has to come before waitpid; a child that reads
        // to the end would otherwise never finish.
        close(in_pipe[1]);
        signal(SIGPIPE, old);
    }
    if (streams.in == In::terminal) {
        // Typed lines, then Ctrl-D at the start of a line: the end of the input.
        const std::string typed = std::string(input) + "\x04";
        // The input has to end in a newline for the Ctrl-D to count as the end; after an
        // unfinished line it only hands that line over.
        if (write(terminal, typed.data(), typed.size()) < 0) {
            throw std::runtime_error("cannot type into the pseudo-terminal");
        }
    }
    int status = 0;
    // A signal that interrupts the wait is no result, so the wait starts again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Closed only after the child has ended, because closing this side earlier would hang up the
    // terminal it reads from.
    if (terminal >= 0) close(terminal);
    Outcome outcome;
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.peak_kib = peak_kib;
    return outcome;
}

#endif

}  // namespace

ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input) {
    return RunProgram(ProgramPath(), args, input);
}

namespace {

ProgramResult RunAnywhere(const fs::path& program, const std::vector<std::string>& args,
                          std::string_view input, bool error_to_output) {
#ifdef _WIN32
    const StreamFiles files;
    WriteFile(files.in, input);
    ProgramResult result;
    result.exit_code = Run(program, args, files, error_to_output);
    result.raw_out = ReadRaw(files.out);
    result.out = ReadFile(files.out);
    // With one stream for both, the error text is already in out, in its place among the output.
    result.err = error_to_output ? "" : ReadFile(files.err);
    return result;
#else
    ProgramStreams streams;
    streams.error_to_output = error_to_output;
    return RunProgram(program, args, input, streams);
#endif
}

}  // namespace

ProgramResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         std::string_view input) {
    return RunAnywhere(program, args, input, false);
}

ProgramResult RunIdToolProgramOneStream(const std::vector<std::string>& args,
                                        std::string_view input) {
    return RunAnywhere(ProgramPath(), args, input, true);
}

#ifndef _WIN32
ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input,
                               const ProgramStreams& streams) {
    return RunProgram(ProgramPath(), args, input, streams);
}

ProgramResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         std::string_view input, const ProgramStreams& streams) {
    const StreamFiles files;
    // Written for every run, though the child reads this file only with In::file; a pipe or
    // terminal gets the same text from Run.
    WriteFile(files.in, input);
    const Outcome outcome = Run(program, args, files, input, streams);
    ProgramResult result;
    result.exit_code = outcome.exit_code;
    result.signal = outcome.signal;
    result.peak_kib = outcome.peak_kib;
    // With a full device or a closed pipe as output the file is never created, so raw_out and out
    // are empty.
    result.raw_out = ReadRaw(files.out);
    result.out = ReadFile(files.out);
    result.err = streams.error_to_output ? "" : ReadFile(files.err);
    return result;
}
#endif

}  // namespace vessmark
