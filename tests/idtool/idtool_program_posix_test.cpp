// The built vessmark-id on Linux: failed reads and writes, endless lines, a terminal,
// and --active and --local through Steam's files in a home folder of the test's own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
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
    EXPECT_EQ(result.err, "vessmark-id: " + (home_ / ".steam/registry.vdf").string() +
                              ":3: block not closed\n");

    fs::remove(home_ / ".steam/registry.vdf");
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.rfind("vessmark-id: no registry.vdf found: looked at " + home_.string() +
                                   "/.steam/registry.vdf, ",
                               0),
              0u)
        << result.err;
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

}  // namespace
}  // namespace vessmark
