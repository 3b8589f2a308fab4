// The built vessmark-id on Linux: failed reads and writes, endless lines, a terminal,
// and --active and --local through Steam's files in a home folder of the test's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include <optional>

#include "idtool/options.h"
#include "program_expect.h"
#include "run_program.h"

namespace vessmark {
namespace {

namespace fs = std::filesystem;

// Failed reads and writes are said with their cause and exit with 3, at the first one.
TEST(Program, StreamFailuresExitWithThree) {
    using In = ProgramStreams::In;
    using Out = ProgramStreams::Out;
    struct Case {
        const char* what;
        ProgramStreams streams;
        std::string err;
    };
    const Case cases[] = {
        {"input is a directory", {In::directory}, "cannot read standard input: Is a directory"},
        {"input closed", {In::closed}, "cannot read standard input: Bad file descriptor"},
        {"disk full",
         {In::pipe, Out::device_full, std::size_t{64} << 20},
         "cannot write the output: No space left on device"},
        {"reader gone, SIGPIPE ignored as on Windows",
         {In::pipe, Out::closed_pipe, std::size_t{64} << 20, true},
         "cannot write the output: Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler is one endless line: the program must stop at its first failed write,
        // so it is given ids before it, enough to fill the first output buffer.
        std::string ids;
        if (c.streams.in == In::pipe) {
            for (int i = 0; i < 70000; ++i) ids.append("12229257\n");
        }
        const ProgramResult result = RunIdToolProgram({"--field", "guid"}, ids, c.streams);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, "vessmark-id: " + c.err + "\n");
    }
    // The help and the version are output like any other.
    for (const std::string option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const ProgramResult result = RunIdToolProgram({option}, "", {In::pipe, Out::device_full});
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, "vessmark-id: cannot write the output: No space left on device\n");
    }
    // With SIGPIPE as it is by default, a closed pipe ends the program as it ends others.
    const ProgramResult result =
        RunIdToolProgram({}, "1\n", {In::pipe, Out::closed_pipe, 0, false});
    EXPECT_EQ(result.signal, SIGPIPE);
}

// A 200 MB line without a newline costs no more memory than a short one.
TEST(Program, EndlessLineIsRejectedInBoundedMemory) {
    using In = ProgramStreams::In;
    const ProgramResult small =
        RunIdToolProgram({"--field", "account"}, "1\n", {In::pipe, {}, std::size_t{1} << 20});
    const ProgramResult result =
        RunIdToolProgram({"--field", "account"}, "1\n\x1b", {In::pipe, {}, std::size_t{200} << 20});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "1\n\n");
    EXPECT_EQ(result.err, "vessmark-id: line 2: '\\e" + std::string(78, 'x') +
                              "\xE2\x80\xA6' is not a Steam account id: the line is longer than "
                              "65536 bytes, which no id is\n");
    EXPECT_GT(small.peak_kib, 0);
    EXPECT_LT(result.peak_kib, small.peak_kib + 8 * 1024) << small.peak_kib;
}

// Typing at a terminal: told once how to end, then answered.
TEST(Program, TerminalGetsAHint) {
    const ProgramResult result =
        RunIdToolProgram({"--field", "account"}, "12229257\n", {ProgramStreams::In::terminal});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "12229257\n");
    EXPECT_EQ(result.err, "vessmark-id: type ids, one per line; end with Ctrl-D\n");
    // Not when the input is a file.
    EXPECT_EQ(RunIdToolProgram({"--field", "account"}, "1\n").err, "");
}

// Steam's files in a home folder of the test's own, laid out as the native package
// lays them out; HOME points there while the program runs.
class SteamHome : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vessmark-home-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        fs::copy(kFixtures / "home-native", home_, fs::copy_options::recursive);
        fs::create_directories(home_ / ".local/share/Steam");
        fs::copy(kFixtures / "steam", home_ / ".local/share/Steam", fs::copy_options::recursive);
        fs::create_directory_symlink(home_ / ".local/share/Steam", home_ / ".steam/steam");
        if (const char* home = std::getenv("HOME")) saved_home_ = home;
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", saved_home_.c_str(), 1);
        fs::remove_all(home_);
    }

    fs::path home_;
    std::string saved_home_;
};

TEST_F(SteamHome, ActiveFromRegistryVdf) {
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257), "account"));
    EXPECT_EQ(result.err, "");

    std::ofstream(home_ / ".steam/registry.vdf")
        << "Registry{HKCU{Software{Valve{Steam{ActiveProcess{ActiveUser 0}}}}}}";
    result = RunIdToolProgram({"--active", "--json"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vessmark-id: Steam is not running, or nobody is signed in\n");

    std::ofstream(home_ / ".steam/registry.vdf") << "Registry\n{\n\tHKCU\n\t{\n";
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err,
              "vessmark-id: the signed-in account is unknown: no registry.vdf found could be "
              "used\nvessmark-id: skipped " +
                  (home_ / ".steam/registry.vdf").string() + ":3: block not closed\n");

    fs::remove(home_ / ".steam/registry.vdf");
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.rfind("vessmark-id: no registry.vdf found: looked at " + home_.string() +
                                   "/.steam/registry.vdf, ",
                               0),
              0u)
        << result.err;
}

// A registry.vdf that cannot be used (half-written, cut short, without the value) hides
// no other that names the account: whichever the search finds first, whichever was
// written last. Only when no file names one is each skipped file said, with why.
TEST_F(SteamHome, ActiveSkipsRegistryVdfThatCannotBeUsed) {
    const fs::path native = home_ / ".steam/registry.vdf";
    const fs::path flatpak = home_ / ".var/app/com.valvesoftware.Steam/.steam/registry.vdf";
    const fs::path snap = home_ / "snap/steam/common/.steam/registry.vdf";
    const auto written = [](const fs::path& file, int hours_old) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hours_old));
    };
    struct Case {
        const char* fixture;  // the native package's file and the Flatpak one's
        std::uint32_t account;
    };
    for (const Case& c :
         {Case{"home-broken-leftover", 12229257}, Case{"home-broken-first", 8983980}}) {
        for (const int native_hours_old : {1, 3}) {
            fs::remove(native);
            fs::copy(kFixtures / c.fixture, home_,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            written(native, native_hours_old);
            written(flatpak, 2);
            const ProgramResult result = RunIdToolProgram({"--active", "--field", "account"});
            EXPECT_EQ(result.exit_code, 0) << c.fixture << ' ' << native_hours_old;
            EXPECT_EQ(result.out, std::to_string(c.account) + "\n") << c.fixture;
            EXPECT_EQ(result.err, "") << c.fixture;
        }
    }

    // Every file found unusable: each named, with why, in the search's order.
    fs::remove_all(home_ / ".var");
    fs::remove(native);
    fs::copy(kFixtures / "home-none-usable", home_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string skipped_flatpak = "vessmark-id: skipped " + flatpak.string() +
                                        ": no Registry/HKCU/Software/Valve/Steam/ActiveProcess/"
                                        "ActiveUser in it\n";
    const std::string skipped_snap =
        "vessmark-id: skipped " + snap.string() + ":13: ActiveUser is not an account number\n";
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vessmark-id: the signed-in account is unknown: no registry.vdf found could be "
              "used\nvessmark-id: skipped " +
                  native.string() + ":1: block not closed\n" + skipped_flatpak + skipped_snap);

    // One says nobody is signed in: that is the answer, and the others are still named.
    std::ofstream(native) << "Registry{HKCU{Software{Valve{Steam{ActiveProcess{ActiveUser 0}}}}}}";
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vessmark-id: Steam is not running, or nobody is signed in\n" +
                              skipped_flatpak + skipped_snap);
}

TEST_F(SteamHome, LocalAccounts) {
    ExpectTheFixturesAccounts((kFixtures / "steam-skipped").string());

    fs::remove_all(home_ / ".local");
    const ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.rfind("vessmark-id: no Steam folder found: looked at " + home_.string() +
                                   "/.steam/steam, ",
                               0),
              0u)
        << result.err;
}

// Ctrl-C while --find-guids searches: the search stops, exit status 130, one line on
// standard error saying how far it got, nothing on standard output. The signal is sent
// once the search's threads run (before that it would end the program as usual).
TEST(Program, InterruptedSearchExits130) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "vessmark-id";
    const fs::path out_file =
        fs::temp_directory_path() / ("find-guids-out-" + std::to_string(getpid()));
    const fs::path err_file =
        fs::temp_directory_path() / ("find-guids-err-" + std::to_string(getpid()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // No account has this GUID: the search would run the whole space.
        execl(program.c_str(), "vessmark-id", "--find-guids", "--jobs", "2",
              "00000000000000000000000000000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Bounded waits: a hung program fails the test instead of holding it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto threads = [&] {
        std::size_t count = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(child) + "/task", error);
             !error && it != fs::directory_iterator(); ++it) {
            ++count;
        }
        return count;
    };
    while (threads() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGINT);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "vessmark-id did not stop after SIGINT";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream out_stream(out_file), err_stream(err_file);
    const std::string out((std::istreambuf_iterator<char>(out_stream)), {});
    const std::string err((std::istreambuf_iterator<char>(err_stream)), {});
    fs::remove(out_file);
    fs::remove(err_file);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err.rfind("vessmark-id: interrupted: ", 0), 0u) << err;
    EXPECT_TRUE(err.ends_with("% of the accounts searched, 0 of 1 GUID found; nothing written\n"))
        << err;
}

// A thousand made-up GUIDs, one a line (that an account has one is a chance of 1 in
// 2^86), so a search runs until it is stopped. Each holds a letter, so none reads as an
// account number written in 32 digits.
std::string MadeUpGuidLines() {
    std::string lines;
    for (int i = 0; i < 1000; ++i) {
        char guid[33];
        std::snprintf(guid, sizeof guid, "%024dffffffff", i);
        lines.append(guid).append("\n");
    }
    return lines;
}

// A vessmark-id child of the test's own making, for what RunIdToolProgram cannot set up:
// a limit, a signal ignored from the start, standard error on a terminal.
struct Child {
    std::vector<std::string> args;
    std::string input;                    // standard input, from a file
    std::optional<rlim_t> address_space;  // RLIMIT_AS, in bytes
    bool interrupt_ignored = false;       // SIGINT ignored, as a shell's background job has it
    int error_terminal = -1;              // a pseudo-terminal's master: standard error its slave
    bool output_terminal = false;         // standard output on that slave too

    pid_t pid = -1;
    fs::path in_file = Temp("in");
    fs::path out_file = Temp("out");
    fs::path err_file = Temp("err");

    static fs::path Temp(std::string_view what) {
        return fs::temp_directory_path() /
               ("vessmark-child-" + std::string(what) + "-" + std::to_string(getpid()));
    }

    void Start() {
        std::ofstream(in_file, std::ios::binary) << input;
        std::vector<std::string> all = {
            (fs::read_symlink("/proc/self/exe").parent_path() / "vessmark-id").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string slave = error_terminal >= 0 ? ptsname(error_terminal) : "";
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid != 0) return;
        const int in = open(in_file.c_str(), O_RDONLY);
        const int out = output_terminal
                            ? open(slave.c_str(), O_RDWR | O_NOCTTY)
                            : open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = error_terminal >= 0
                            ? open(slave.c_str(), O_RDWR | O_NOCTTY)
                            : open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        if (address_space) {
            const rlimit limit{*address_space, *address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
            // AddressSanitizer gives every new thread a signal stack of its own, outside
            // the program's reach: under the limit its failure ends the process with the
            // sanitizer's message before the program could see pthread_create fail. Without
            // it, what runs out is the thread's own stack, which the program answers.
            std::string asan = "use_sigaltstack=0";
            if (const char* given = getenv("ASAN_OPTIONS")) asan = std::string(given) + ":" + asan;
            setenv("ASAN_OPTIONS", asan.c_str(), 1);
        }
        if (interrupt_ignored) signal(SIGINT, SIG_IGN);  // kept across exec
        execv(argv[0], argv.data());
        _exit(127);
    }

    // The exit status, or -signal; a child still running at the deadline is killed and
    // the test failed.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "vessmark-id did not end in time";
                return -SIGKILL;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    bool Running() {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }

    std::size_t Threads() const {
        std::size_t count = 0;
        std::error_code error;
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
             !error && it != fs::directory_iterator(); ++it) {
            ++count;
        }
        return count;
    }

    static std::string Read(const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), {}};
    }
    std::string Out() const { return Read(out_file); }
    std::string Err() const { return Read(err_file); }

    ~Child() {
        if (pid > 0 && Running()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove(in_file, ignored);
        fs::remove(out_file, ignored);
        fs::remove(err_file, ignored);
    }
};

// This process's address space now, in bytes: a child like it needs about as much to
// start (a sanitizer's shadow memory is most of it), and the limit is this plus 1 GB.
rlim_t AddressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// As `ulimit -v 1000000; vessmark-id --find-guids --jobs 1024 <guid>`: the stacks of 1024
// threads do not fit, so some thread cannot start. The program must not abort: it
// answers with the threads that did start, or says why not with the status for an
// internal failure.
TEST(Program, ThreadsThatCannotStartDoNotAbort) {
    Child child;
    child.args = {"--find-guids", "--jobs",  "1024",
                  "--field",      "account", "8d3cb34e5ac9dc18d1971fa3378d3c0c"};
    child.address_space = AddressSpaceNow() + rlim_t{1000000} * 1024;
    int status = 0;
    std::string err;
    // Under the sanitizers the limit may first be met by AddressSanitizer's own
    // bookkeeping for a new thread, which ends the process before the program could see
    // anything fail: that run says nothing of the program, so it is run again (a few
    // times at most; every run failing so is a failure).
    constexpr std::string_view kSanitizerOwnFailure = "AddressSanitizer failed to allocate";
    for (int run = 0; run < 3; ++run) {
        child.Start();
        status = child.Wait();
        err = child.Err();
        if (err.find(kSanitizerOwnFailure) == std::string::npos) break;
    }
    ASSERT_TRUE(status == 0 || status == kExitInternal)
        << "status " << status << ", standard error: " << err;
    if (status == 0) {
        EXPECT_EQ(child.Out(), "12229257\n");
    } else {
        EXPECT_EQ(child.Out(), "");
        EXPECT_TRUE(err.starts_with("vessmark-id: cannot start a thread: ") ||
                    err == "vessmark-id: out of memory\n")
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Started with SIGINT ignored (a script's background job), the search does not stop on
// SIGINT; it ends only when the test kills it.
TEST(Program, InterruptIgnoredAtStartStaysIgnored) {
    Child child;
    child.args = {"--find-guids", "--jobs", "2", "00000000000000000000000000000000"};
    child.interrupt_ignored = true;
    child.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child.Threads() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(child.Threads(), 3u) << "the search's threads did not start";
    kill(child.pid, SIGINT);
    // A handler would end it within a few milliseconds, at the next piece of work.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(child.Running()) << "stopped by an ignored SIGINT, standard error: " << child.Err();
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Wait(), -SIGTERM);
    EXPECT_EQ(child.Out(), "");
}

// A thousand GUIDs searched with standard error on a terminal 80 columns wide: one
// progress line, rewritten in place (no line end, no redraw past the 79th column), then,
// once the terminal is made 40 columns wide, within 39.
TEST(Program, ProgressLineStaysOnOneRowOfTheTerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    // The terminal passes bytes as they are (no "\n" made "\r\n"); held open here too, so
    // that reading it never fails for want of a reader on the other side.
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios mode{};
    tcgetattr(slave, &mode);
    cfmakeraw(&mode);
    tcsetattr(slave, TCSANOW, &mode);
    Child child;
    child.input = MadeUpGuidLines();
    child.args = {"--find-guids", "--jobs", "2"};
    child.error_terminal = master;
    child.Start();

    std::string seen;
    const auto read_until = [&](std::size_t redraws, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\r')) < redraws &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd poll_fd{master, POLLIN, 0};
            if (poll(&poll_fd, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    };
    read_until(4, std::chrono::seconds(60));
    const std::size_t at_80 = seen.size();
    size.ws_col = 40;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
    kill(child.pid, SIGWINCH);  // the child's terminal is not its controlling one
    read_until(static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\r')) + 5,
               std::chrono::seconds(60));
    kill(child.pid, SIGINT);
    EXPECT_EQ(child.Wait(), kExitInterrupted);
    read_until(SIZE_MAX, std::chrono::seconds(1));
    close(slave);
    close(master);

    // Redraws and blanks, each after a carriage return; the message after the last one
    // alone ends a line.
    const std::size_t message = seen.rfind('\r');
    ASSERT_NE(message, std::string::npos) << seen;
    EXPECT_EQ(seen.find('\n'), seen.size() - 1) << "a line end before the last message: " << seen;
    EXPECT_EQ(seen.substr(message + 1).rfind("vessmark-id: interrupted: ", 0), 0u) << seen;
    std::size_t redraws = 0;
    std::size_t narrow = 0;  // redraws once the terminal is 40 columns wide
    for (std::size_t at = seen.find('\r'); at < message;) {
        const std::size_t next = seen.find('\r', at + 1);
        const std::string_view drawn = std::string_view(seen).substr(at + 1, next - at - 1);
        if (!drawn.empty()) ++redraws;
        EXPECT_LE(drawn.size(), 79u) << drawn;
        // The first redraw after the resize may have been on its way already.
        if (at >= at_80 && ++narrow > 2) {
            EXPECT_LE(drawn.size(), 39u) << drawn;
        }
        at = next;
    }
    EXPECT_GE(redraws, 8u) << seen;
    EXPECT_GT(narrow, 3u) << seen;
}

// A pseudo-terminal of the test's own, this many columns wide from the start, that passes
// bytes as they are (no "\n" made "\r\n"). The slave is held open here too, so that
// reading the master never fails for want of a writer on the other side.
struct Terminal {
    int master = -1;
    int slave = -1;
    std::string seen;  // everything read from it so far

    explicit Terminal(unsigned short columns) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        if (ioctl(master, TIOCSWINSZ, &size) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        termios mode{};
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    bool ready() const { return slave >= 0; }

    // Reads until `until` says enough, or nothing more came for 100 ms after the limit.
    template <typename Until>
    void Read(Until until, std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!until()) {
            pollfd poll_fd{master, POLLIN, 0};
            if (poll(&poll_fd, 1, 100) <= 0) {
                if (std::chrono::steady_clock::now() > deadline) return;
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
    std::size_t Redraws() const {
        return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), '\r'));
    }
};

// On a terminal, where standard output and standard error are one screen: the table of
// an id comes before the message for one rejected after it, as the ids were given, and
// the lines of standard input likewise.
TEST(Program, OnATerminalMessagesFollowTheOutputBeforeThem) {
    const std::string bad = "'bad' is not a Steam account id: " + std::string(kExpectedAnId);
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string shown;
    } cases[] = {
        {{"1", "bad"}, "", Table(RowOf(1), "account") + "vessmark-id: " + bad + "\n"},
        {{"--field", "account", "-"},
         "1\n2\n3\nbad\n5\n",
         "1\n2\n3\n\nvessmark-id: line 4: " + bad + "\n5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Terminal terminal(80);
        ASSERT_TRUE(terminal.ready());
        Child child;
        child.args = c.args;
        child.input = c.input;
        child.error_terminal = terminal.master;
        child.output_terminal = true;
        child.Start();
        // All of it fits in the terminal's buffer: read once the program has ended.
        EXPECT_EQ(child.Wait(), kExitRejected);
        terminal.Read([] { return false; }, std::chrono::seconds(0));
        EXPECT_EQ(terminal.seen, c.shown);
    }
}

// The terminal's width is read when the search starts, not only at a resize: started
// 40 columns wide, every redraw of the progress line fits in 39 (80, the width taken
// when none is known, would wrap each one); started 120 wide, the line has room for
// the rate, which 80 columns would leave out.
TEST(Program, ProgressLineFitsTheTerminalsWidthFromTheStart) {
    for (const unsigned short columns : {std::uint16_t{40}, std::uint16_t{120}}) {
        SCOPED_TRACE(columns);
        Terminal terminal(columns);
        ASSERT_TRUE(terminal.ready());
        Child child;
        child.input = MadeUpGuidLines();
        child.args = {"--find-guids", "--jobs", "2"};
        child.error_terminal = terminal.master;
        child.Start();
        // The first redraw says "starting"; the ones after it have a rate.
        terminal.Read([&] { return terminal.Redraws() >= 4; }, std::chrono::seconds(60));
        kill(child.pid, SIGINT);
        EXPECT_EQ(child.Wait(), kExitInterrupted);
        terminal.Read([] { return false; }, std::chrono::seconds(0));

        const std::string& seen = terminal.seen;
        const std::size_t message = seen.rfind('\r');
        ASSERT_NE(message, std::string::npos) << seen;
        std::size_t redraws = 0;
        std::size_t widest = 0;
        for (std::size_t at = seen.find('\r'); at < message;) {
            const std::size_t next = seen.find('\r', at + 1);
            const std::string_view drawn = std::string_view(seen).substr(at + 1, next - at - 1);
            if (!drawn.empty()) ++redraws;
            EXPECT_LE(drawn.size(), columns - 1u) << drawn;
            widest = std::max(widest, drawn.size());
            at = next;
        }
        EXPECT_GE(redraws, 3u) << seen;
        // With the rate and the time left a line is 80 characters at the least.
        if (columns == 120) {
            EXPECT_GE(widest, 80u) << seen;
        }
    }
}

}  // namespace
}  // namespace vessmark
