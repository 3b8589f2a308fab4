#pragma once
// What vessmark-id reaches of the world, as functions: main wires them to the process,
// tests and the benchmark to memory.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "activeuser/activeuser.h"
#include "base/exception.h"
#include "community/http.h"
#include "guidsearch/guidsearch.h"
#include "steamfiles/steamfiles.h"

namespace vessmark {

// Reading standard input or writing standard output failed; what() says which and why
// ("cannot write the output: No space left on device").
class EStreamError : public Exception {
  public:
    using Exception::Exception;
};

// What --active read: Windows' registry value, or what Steam's registry.vdf files say
// elsewhere (Found::Account, 0 when nobody is signed in, or Found::Nothing when no file
// found could be used).
struct ActiveUserRead {
    ActiveUserValue value;
    // Each registry.vdf found that could not be used: its message, naming the file.
    std::vector<std::string> skipped;
};

// Lines are written with "\n"; the process's writer turns it into the platform's line end.
struct IdToolIo {
    // Fills the span with the next input bytes as soon as some are available;
    // returns 0 at the end of the input. Throws EStreamError when it cannot read.
    std::function<std::size_t(std::span<char>)> read_input;
    // Writes all of the text or throws EStreamError.
    std::function<void(std::string_view)> write_output;
    // Messages; a failure to write them is ignored, as there is nowhere left to say so.
    std::function<void(std::string_view)> write_error;
    // The signed-in account. May throw ESteamFileError, whose message names the file.
    std::function<ActiveUserRead()> read_active_user;
    // The accounts that have signed in on this computer, from Steam's folder: steam_dir
    // when it is not empty (--steam-dir), else where this platform's Steam keeps it.
    // May throw ESteamFileError.
    std::function<LocalAccounts(std::string_view steam_dir)> read_local_accounts;
    // Someone types the input: they are told once how to end it.
    bool input_is_terminal = false;
    // The network, for --resolve only; without --resolve it is never called.
    HttpGet http_get;
    // VESSMARK_COMMUNITY_URL's value, when set: a loopback test server to ask in place of
    // steamcommunity.com.
    std::optional<std::string> community_url;

    // --find-guids: the search for GUIDs and DayZ ids (FindGuids; tests search a few
    // accounts only). What it throws that is not EStreamError (no memory, a thread that
    // cannot start) ends the run with kExitInternal and a plain message.
    std::function<GuidSearchResult(std::span<const AccountDigest>, const GuidSearchOptions&)>
        find_guids;
    // Called with true before a search and false after it: main catches Ctrl-C (and
    // the console's closing) only meanwhile, setting interrupted.
    std::function<void(bool)> catch_interrupts;
    const std::atomic<bool>* interrupted = nullptr;
    // Messages go to a terminal: the search draws its progress line there.
    bool error_is_terminal = false;
    // The columns of that terminal, asked at each redraw of the progress line (main
    // measures it when the search starts and again on a resize); 0 when unknown.
    std::function<std::size_t()> error_columns;
    // Processors this process may run on; 0 when unknown.
    unsigned usable_processors = 0;
};

}  // namespace vessmark
