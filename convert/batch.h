#pragma once
// A batch of lines through the line converter, as every front end runs it: bytes cut into
// lines (InputLines), each line converted, the lines that name an account without
// holding its id answered the front end's way (a profile name looked up, a GUID found by
// a search or rejected), the output and the messages gathered for the front end to take.
// Portable: no platform header, no threads, no I/O; the front end hands in what it has.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/input_lines.h"
#include "convert/line_converter.h"

namespace vessmark {

// What joins "'<guid>'" to the reason when the search ran: the GUID's account is known
// to be no account, or no account has it. A DayZ id's reasons say so.
inline constexpr std::string_view kGuidNotFound = " was not found";
inline constexpr std::string_view kNoAccountHasIt = "no public Steam account has this GUID";
inline constexpr std::string_view kNoAccountHasDayzId = "no public Steam account has this DayZ id";
inline constexpr std::string_view kGuidOfNoAccount = " names no account";
inline constexpr std::string_view kGuidOfAccountZero =
    "it is the GUID of account number 0, which Steam never gives an account";
inline constexpr std::string_view kDayzIdOfAccountZero =
    "it is the DayZ id of account number 0, which Steam never gives an account";

// A profile name looked up: its SteamID64, or why not (a whole sentence).
struct ProfileAnswer {
    std::uint64_t steam_id64 = 0;
    std::string_view problem;
};

struct BatchHooks {
    // Looks a profile name up; without it a /id/ address is rejected
    // (kProfileNameNeedsResolve).
    std::function<ProfileAnswer(std::string_view name)> resolve_profile = {};
    // The message's reason for a GUID (form Guid) or a DayZ id (Dayz) while they are not
    // searched, when it says more than the output's kGuidNeedsSearch or kDayzNeedsSearch
    // (how long a search would take here).
    std::function<std::string_view(ReadForm form)> guid_message_reason = {};
    // Sees each line's result after its output is appended: line numbers from 1, 0 for an
    // id given on its own.
    std::function<void(std::uint64_t line_number, const LineResult& line)> on_line = {};
    // Called after a line when there is something to take: a message, or at least
    // drain_size bytes of output. The front end takes what it likes and clears it.
    std::function<void(std::string& output, std::string& messages)> drain = {};
    std::size_t drain_size = std::size_t{1} << 16;
    // The GUID digests of these ids, digests[i] of ids[i] (as many of each), computed many
    // at once (vessmark-id's lanes): the GUIDs written are placeholders until
    // kGuidGroup of them are waiting, or until the output is taken (drain, result()).
    // Without it each GUID is computed and written as its line is converted.
    std::function<void(std::span<const std::uint64_t> ids, std::span<GuidBytes> digests)>
        guid_digests = {};
    // The same for DayZ ids (SHA-256 of each id's decimal text).
    std::function<void(std::span<const std::uint64_t> ids, std::span<DayzBytes> digests)>
        dayz_digests = {};
};

// How many GUIDs guid_digests is handed at once, at most.
inline constexpr std::size_t kGuidGroup = LaterGuids::kCapacity;

// What a batch has written so far, and its counts.
struct ConvertedText {
    std::string output;
    std::string messages;  // AppendRejectionMessage's, one per rejected line
    std::size_t lines = 0;
    std::size_t rejected = 0;
};

class BatchConverter {
  public:
    explicit BatchConverter(const ConvertOptions& options, BatchHooks hooks = {});
    BatchConverter(const BatchConverter&) = delete;
    BatchConverter& operator=(const BatchConverter&) = delete;

    // The format's header (CSV's row of names), once, before the first line.
    void Header();
    // One line of a batch; an empty line and a comment give their empty output.
    void Line(std::string_view line);
    // A line of which only its first kMaxLine bytes were kept.
    void OverlongLine(std::string_view head);
    // An id given on its own (a command-line argument).
    void Argument(std::string_view text);
    // A line already known to be a GUID's (LineConverter::GuidOfText), answered from the
    // next of the GUID answers without reading it again.
    void GuidLine(std::string_view text, const GuidBytes& guid, bool argument);
    // The same for a DayZ id's line (LineConverter::DayzOfText), from the DayZ answers.
    void DayzLine(std::string_view text, const DayzBytes& dayz, bool argument);

    // The search ran: the GUID and DayZ lines to come are answered in order from their
    // accounts (nothing where no account has the digest), and a text that looks meant as
    // either says what one looks like. Kept by reference until the batch ends.
    void AnswerGuids(std::span<const std::optional<AccountNumber>> guid_accounts,
                     std::span<const std::optional<AccountNumber>> dayz_accounts = {});

    // Its GUIDs all written: what is taken from here is whole.
    ConvertedText& result() {
        WriteLaterGuids();
        return result_;
    }
    // Whether any line was rejected.
    bool rejected() const { return result_.rejected != 0; }

  private:
    void Finish(const LineResult& line, std::uint64_t line_number);
    LineResult Resolve(const LineResult& line);
    LineResult AnswerDigest(std::string_view text, ReadForm form);
    void DigestLine(LineResult line, bool argument);
    // The waiting GUIDs' and DayZ ids' digests, from the hooks, over their placeholders.
    void WriteLaterGuids();

    LineConverter line_;
    BatchHooks hooks_;
    ConvertedText result_;
    bool answering_guids_ = false;
    std::span<const std::optional<AccountNumber>> guid_answers_;
    std::span<const std::optional<AccountNumber>> dayz_answers_;
    std::size_t next_guid_ = 0;
    std::size_t next_dayz_ = 0;
    LaterGuids later_guids_;
    GuidBytes later_digests_[kGuidGroup];
    DayzBytes later_dayz_[kGuidGroup];
};

// The bytes of a batch (a file, standard input) fed in pieces of any size, cut into lines,
// each through the converter: the one loop from bytes to lines to the converter, which
// every front end uses.
class BatchLines {
  public:
    explicit BatchLines(BatchConverter& converter);

    void Feed(std::string_view bytes) { lines_.Feed(bytes); }
    // The end of the input: a last line without its line end is converted too.
    void Finish() { lines_.Finish(); }

  private:
    InputLines lines_;
};

// A converter of its own with its header written, and its lines: a whole text's batch.
class TextConverter {
  public:
    explicit TextConverter(const ConvertOptions& options, BatchHooks hooks = {});

    void Feed(std::string_view bytes) { lines_.Feed(bytes); }
    void Finish() { lines_.Finish(); }
    BatchConverter& converter() { return converter_; }
    ConvertedText& result() { return converter_.result(); }

  private:
    BatchConverter converter_;
    BatchLines lines_;
};

// The whole of a text, such as a file's bytes, converted line by line as vessmark-id
// converts standard input without --resolve or --find-guids: profile names and GUIDs are
// rejected with the reasons it gives them. A CSV starts with its header row.
ConvertedText ConvertText(std::string_view bytes, const ConvertOptions& options);

// The GUID search's batch: every line is kept until the search is done, since a GUID's
// answer is known only at the end of the pass and the output keeps the input's order.
// The GUIDs and DayZ ids among the lines are searched for at once, in one pass, by
// whatever search the front end hands in (threads, workers or a stand-in), then every
// line is converted in order.
class GuidBatch {
  public:
    // The accounts of the GUIDs, then of the DayZ ids, in their order (nothing where no
    // account has one), or nothing when the search was stopped before its end.
    using Search = std::function<std::optional<std::vector<std::optional<AccountNumber>>>(
        std::span<const GuidBytes> guids, std::span<const DayzBytes> dayz_ids)>;

    GuidBatch();
    GuidBatch(const GuidBatch&) = delete;
    GuidBatch& operator=(const GuidBatch&) = delete;

    void Argument(std::string_view text);
    void Feed(std::string_view bytes) { lines_.Feed(bytes); }
    void Finish() { lines_.Finish(); }

    // The GUIDs and the DayZ ids found among the lines so far, each in input order.
    std::span<const GuidBytes> guids() const { return guids_; }
    std::span<const DayzBytes> dayz_ids() const { return dayz_ids_; }
    std::size_t size() const { return kept_.size(); }

    // Searches for every GUID and DayZ id at once (search is not called when there is
    // none), then converts every kept line in input order. False, with nothing converted,
    // when the search was stopped.
    bool Run(BatchConverter& converter, const Search& search) const;
    // Converts every kept line in input order, the GUIDs and DayZ ids answered from
    // accounts.
    void Convert(BatchConverter& converter,
                 std::span<const std::optional<AccountNumber>> guid_accounts,
                 std::span<const std::optional<AccountNumber>> dayz_accounts = {}) const;

  private:
    enum class Digest : std::uint8_t { None, Guid, Dayz };
    struct Kept {
        std::size_t offset;
        std::size_t size;
        bool overlong;
        bool argument;
        Digest digest;
    };
    void Keep(std::string_view line, bool overlong, bool argument);

    std::string text_;
    std::vector<Kept> kept_;
    std::vector<GuidBytes> guids_;
    std::vector<DayzBytes> dayz_ids_;
    InputLines lines_;
};

}  // namespace vessmark
