#include "run_program.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vessmark {

namespace {

namespace fs = std::filesystem;

// Standard input and the two outputs go through files, so a child that writes more
// than a pipe holds can never deadlock against a parent that is still writing.
struct StreamFiles {
    fs::path in, out, err;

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
        std::error_code ignored;
        for (const fs::path* p : {&in, &out, &err}) fs::remove(*p, ignored);
    }
    StreamFiles(const StreamFiles&) = delete;
    StreamFiles& operator=(const StreamFiles&) = delete;
};

void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
#ifdef _WIN32
    // The program writes text-mode streams: CRLF line ends, as Windows tools do.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain.push_back(text[i]);
    }
    text = std::move(plain);
#endif
    return text;
}

#ifdef _WIN32

class unique_handle {
  public:
    explicit unique_handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~unique_handle() {
        if (handle_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE handle_;
};

fs::path ProgramPath() {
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
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

int Run(const fs::path& program, const std::vector<std::string>& args, const StreamFiles& files) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::wstring line;
    AppendQuoted(line, program.wstring());
    for (const std::string& arg : args) {
        line.push_back(L' ');
        AppendQuoted(line, std::wstring(arg.begin(), arg.end()));  // the tests pass ASCII
    }
    PROCESS_INFORMATION info{};
    {
        const unique_handle in(CreateFileW(files.in.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                           &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
        const unique_handle out(CreateFileW(files.out.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                            &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
        const unique_handle err(CreateFileW(files.err.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                            &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                            nullptr));
        if (!in || !out || !err) throw std::runtime_error("cannot open the stream files");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.get();
        startup.hStdOutput = out.get();
        startup.hStdError = err.get();
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &info)) {
            throw std::runtime_error("cannot start vessmark-id.exe");
        }
    }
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

int Run(const fs::path& program, const std::vector<std::string>& args, const StreamFiles& files) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = open(files.in.c_str(), O_RDONLY);
        const int out = open(files.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(files.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace

ProgramResult RunIdToolProgram(const std::vector<std::string>& args, std::string_view input) {
    return RunProgram(ProgramPath(), args, input);
}

ProgramResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                         std::string_view input) {
    const StreamFiles files;
    WriteFile(files.in, input);
    ProgramResult result;
    result.exit_code = Run(program, args, files);
    result.out = ReadFile(files.out);
    result.err = ReadFile(files.err);
    return result;
}

}  // namespace vessmark
