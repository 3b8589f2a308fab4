#pragma once
// vessmark-id's ids and lines to its output stream and messages: arguments, and standard
// input read in big pieces and cut into lines, each through convert/'s LineConverter,
// with profile names looked up when --resolve asks for it.

#include <cstdint>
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

    bool rejected() const { return rejected_; }

  private:
    void Finish(LineResult result, std::uint64_t line_number);
    LineResult Resolve(const LineResult& line);

    LineConverter line_;
    const IdToolIo& io_;
    ProfileNameResolver* resolver_;
    std::string out_;
    std::string message_;
    std::uint64_t line_number_ = 0;
    bool rejected_ = false;
};

// Every id of options.ids in order, "-" as the lines of standard input. Throws
// EStreamError when standard input cannot be read or the output cannot be written.
void ConvertIds(StreamConverter& converter, const Options& options, const IdToolIo& io);

}  // namespace vessmark
