// vessmark-id: wires the converter to this process's streams and to Steam's own
// records: on Windows the registry lookup the window uses, on Linux Steam's files.
//
// The streams are used unbuffered and in binary: every input byte reaches the
// converter (Windows' text mode would end the input at a Ctrl-Z byte), the line end is
// written on purpose, and a failed read or write is reported at once with its cause.

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "community/profile_names.h"
#include "idtool/cli.h"
#include "steamfiles/steamfiles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "base/dll_search.h"
#include "base/wide.h"
#else
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// Set by Ctrl-C while --find-guids searches; the search's threads look at it often.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    interrupted = true;
    // Closing the console ends the process as soon as this returns: the search stops
    // within a second, and the message and exit code get that long to be written.
    if (event == CTRL_CLOSE_EVENT) Sleep(2000);
    return TRUE;
}

void CatchInterrupts(bool on) {
    SetConsoleCtrlHandler(OnConsoleEvent, on ? TRUE : FALSE);
}

// The console's width now: cheap enough to ask at each redraw, and a resize is seen
// without a signal.
std::size_t ErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

unsigned UsableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}
#else
void OnInterrupt(int) {
    interrupted = true;
}

// Set on a resize, while the search runs: the terminal is measured again at the next
// redraw of the progress line.
std::atomic<bool> resized{true};

void OnResize(int) {
    resized = true;
}

// Ignored when the program started (a shell's background job, nohup): it stays ignored,
// as shells and coreutils leave it, so the job outlives the terminal's Ctrl-C.
bool InterruptIgnoredAtStart() {
    static const bool ignored = [] {
        struct sigaction now {};
        return sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
    }();
    return ignored;
}

void CatchInterrupts(bool on) {
    static struct sigaction interrupt_before;
    static struct sigaction resize_before;
    const bool interrupt = !InterruptIgnoredAtStart();
    if (on) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = OnInterrupt;
        if (interrupt) sigaction(SIGINT, &action, &interrupt_before);
        action.sa_handler = OnResize;
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, &resize_before);
    } else {
        if (interrupt) sigaction(SIGINT, &interrupt_before, nullptr);
        sigaction(SIGWINCH, &resize_before, nullptr);
    }
}

std::size_t ErrorColumns() {
    static std::size_t columns = 0;
    if (resized.exchange(false)) {
        struct winsize size {};
        columns = ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }
    return columns;
}

unsigned UsableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}
#endif

#ifdef _WIN32
// The C runtime's calls, in binary mode: errno and strerror work as on POSIX.
int ReadFd(int fd, void* data, std::size_t size) {
    return _read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
int WriteFd(int fd, const void* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
// A console, not merely a character device such as NUL, which _isatty also reports.
bool IsTerminal(int fd) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}
// Windows' own line end.
constexpr std::string_view kLineEnd = "\r\n";
#else
ssize_t ReadFd(int fd, void* data, std::size_t size) {
    return read(fd, data, size);
}
ssize_t WriteFd(int fd, const void* data, std::size_t size) {
    return write(fd, data, size);
}
bool IsTerminal(int fd) {
    return isatty(fd) != 0;
}
constexpr std::string_view kLineEnd = "\n";
#endif

std::string Cause(std::string_view what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Returns as soon as some input is there, unlike fread, so typed lines get answers.
std::size_t ReadStandardInput(std::span<char> buffer) {
    for (;;) {
        const auto count = ReadFd(0, buffer.data(), buffer.size());
        if (count >= 0) return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throw vessmark::EStreamError(Cause("cannot read standard input", errno));
    }
}

#ifdef _WIN32
// A console shows UTF-8 bytes in its own code page, so Cyrillic or emoji in a name would
// come out garbled: it is given wide characters instead. True when fd is a console
// (whether or not the text could be written).
bool WriteToConsole(int fd, std::string_view text, bool& written) {
    const HANDLE console = GetStdHandle(fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(console, &mode)) return false;
    const std::wstring wide = vessmark::ToWide(text);
    written = true;
    for (std::size_t at = 0; at < wide.size();) {
        DWORD count = 0;
        auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1u << 14));
        // A pair of surrogates (an emoji) stays within one write.
        if (at + chunk < wide.size() && wide[at + chunk - 1] >= 0xD800 &&
            wide[at + chunk - 1] <= 0xDBFF) {
            --chunk;
        }
        if (!WriteConsoleW(console, wide.data() + at, chunk, &count, nullptr) || count == 0) {
            errno = EIO;
            written = false;
            break;
        }
        at += count;
    }
    return true;
}
#endif

// Writes all of text with "\n" as the platform's line end; false with errno set when
// the stream refuses. A "\r\n" already there (a CSV row's, as RFC 4180 has it) is kept
// as it is, so that a CSV is the same bytes everywhere.
bool WriteAll(int fd, std::string_view text) {
    static std::string converted;
    if (kLineEnd != "\n") {
        converted.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
                converted.append(kLineEnd);
            } else {
                converted.push_back(text[i]);
            }
        }
        text = converted;
    }
#ifdef _WIN32
    if (bool written = false; WriteToConsole(fd, text, written)) return written;
#endif
    while (!text.empty()) {
        const auto count = WriteFd(fd, text.data(), text.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

int Run(const std::vector<std::string_view>& args) {
    vessmark::IdToolIo io;
    io.read_input = ReadStandardInput;
    io.write_output = [](std::string_view text) {
        if (!WriteAll(1, text))
            throw vessmark::EStreamError(Cause("cannot write the output", errno));
    };
    io.write_error = [](std::string_view text) { WriteAll(2, text); };
    io.input_is_terminal = IsTerminal(0);
    io.error_is_terminal = IsTerminal(2);
    io.error_columns = ErrorColumns;
    io.catch_interrupts = CatchInterrupts;
    io.interrupted = &interrupted;
    io.usable_processors = UsableProcessors();
    io.http_get = vessmark::PlatformHttpGet;
    const std::string variable(vessmark::kCommunityUrlVariable);
    if (const char* url = std::getenv(variable.c_str()); url && *url) io.community_url = url;
#ifdef _WIN32
    io.read_active_user = [] { return vessmark::ActiveUserRead{vessmark::LookUpActiveUser(), {}}; };
    io.read_local_accounts = [](std::string_view steam_dir) {
        return vessmark::ReadLocalAccounts(steam_dir.empty() ? vessmark::SteamDirFromRegistry()
                                                             : std::string(steam_dir));
    };
#else
    static const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    io.read_active_user = [] {
        vessmark::RegistryVdfActiveUser files = vessmark::ReadActiveUserFromRegistryVdf(home);
        using Found = vessmark::ActiveUserValue::Found;
        const Found found =
            files.account != 0 || files.signed_out ? Found::Account : Found::Nothing;
        return vessmark::ActiveUserRead{{found, files.account}, std::move(files.skipped)};
    };
    io.read_local_accounts = [](std::string_view steam_dir) {
        return vessmark::ReadLocalAccounts(steam_dir.empty() ? vessmark::FindSteamDir(home)
                                                             : std::string(steam_dir));
    };
#endif
    // Every failure is said and given its status there, where tests reach it too.
    return vessmark::RunIdTool(args, io);
}

}  // namespace

#ifdef _WIN32
// The wide entry point takes the arguments from the C runtime as UTF-16, without the
// shell's parser, so that no DLL beyond the system's basic ones loads before it.
int wmain(int argc, wchar_t** argv) {
    vessmark::LimitDllSearchToSystemFolder();
    // A terminal keeps text mode, so that Ctrl-Z then Enter still ends typed input.
    if (!IsTerminal(0)) _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    // In UTF-8 as typed: main's argv would hold them in the ANSI code page, where a pasted
    // no-break space or an arrow becomes "?".
    std::vector<std::string> utf8_args;
    for (int i = 1; i < argc; ++i) utf8_args.push_back(vessmark::FromWide(argv[i]));
    return Run(std::vector<std::string_view>(utf8_args.begin(), utf8_args.end()));
}
#else
int main(int argc, char** argv) {
    InterruptIgnoredAtStart();  // before anything could change it
    return Run(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
#endif
