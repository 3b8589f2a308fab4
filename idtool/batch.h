#pragma once
// vessmark-id's ids and lines to its output stream and messages: arguments, and standard
// input read in big pieces and cut into lines, each through convert/'s LineConverter,
// with profile names looked up when --resolve asks for it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "convert/line_converter.h"
#include "idtool/io.h"
#include "idtool/options.h"
#include "idtool/profile_names.h"

namespace vessmark {

// Output is gathered and written in big pieces; nothing is allocated per line unless
// the line is rejected. Throws EStreamError when the output cannot be written.
class StreamConverter {
  public:
    // resolver is null without --resolve: then no name is ever looked up.
    StreamConverter(const Options& options, const IdToolIo& io, ProfileNameResolver* resolver);

    // One line of a batch; an empty line and a comment give an empty output line.
    void Line(std::string_view line);
    // A line of which only the first kMaxLine bytes were kept.
    void OverlongLine(std::string_view head);
    // An id given as an argument.
    void Argument(std::string_view arg);
    void Flush();
    // --find-guids: the accounts of the GUID lines to come, in their order.
    void AnswerGuids(std::span<const std::optional<AccountNumber>> accounts) {
        guid_answers_ = accounts;
        answering_guids_ = true;
    }

    bool rejected() const { return rejected_; }

  private:
    void Finish(const LineResult& line, std::uint64_t line_number);
    LineResult Resolve(const LineResult& line);
    LineResult AnswerGuid(const LineResult& line);

    LineConverter line_;
    const IdToolIo& io_;
    ProfileNameResolver* resolver_;
    std::string out_;
    std::string message_;
    std::uint64_t line_number_ = 0;
    bool rejected_ = false;
    unsigned search_threads_;
    std::string guid_reason_;  // why a GUID is rejected without --find-guids
    bool answering_guids_ = false;
    std::span<const std::optional<AccountNumber>> guid_answers_;
    std::size_t next_guid_ = 0;
};

// Every id of options.ids in order, "-" as the lines of standard input. Throws
// EStreamError when standard input cannot be read or the output cannot be written.
void ConvertIds(StreamConverter& converter, const Options& options, const IdToolIo& io);

// The threads a search uses: --jobs, else one per processor the process may use.
unsigned SearchThreads(const Options& options, const IdToolIo& io);

// --find-guids: every id and line is read first, the GUIDs among them searched for in
// one pass, then everything converted in order as ConvertIds does. Returns
// kExitInterrupted, having written nothing but the message, when the search was
// interrupted; otherwise kExitConverted.
int ConvertIdsFindingGuids(StreamConverter& converter, const Options& options, const IdToolIo& io);

}  // namespace vessmark
