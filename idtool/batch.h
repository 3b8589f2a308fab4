#pragma once
// vessmark-id's ids and lines to its output stream and messages: arguments, and standard
// input read in big pieces, through convert/'s batch, with profile names looked up when
// --resolve asks for it and GUIDs searched for with --find-guids.

#include <string>
#include <string_view>

#include "community/profile_names.h"
#include "convert/batch.h"
#include "idtool/io.h"
#include "idtool/options.h"

namespace vessmark {

// convert/'s BatchConverter wired to the process's streams: output is gathered and
// written in big pieces, each message at once, after the output of the lines before it.
// Throws EStreamError when the output cannot be written.
class StreamConverter {
  public:
    // resolver is null without --resolve: then no name is ever looked up.
    StreamConverter(const Options& options, const IdToolIo& io, ProfileNameResolver* resolver);

    // One line of a batch; an empty line and a comment give an empty output line.
    void Line(std::string_view line) { batch_.Line(line); }
    // An id given as an argument.
    void Argument(std::string_view arg) { batch_.Argument(arg); }
    void Flush();
    BatchConverter& batch() { return batch_; }

    bool rejected() const { return batch_.rejected(); }

  private:
    void Drain(std::string& output, std::string& messages);

    const IdToolIo& io_;
    unsigned search_threads_;
    // Why a GUID, or a DayZ id, is rejected without --find-guids, measured once.
    std::string guid_reason_;
    std::string dayz_reason_;
    BatchConverter batch_;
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
