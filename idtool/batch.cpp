#include "idtool/batch.h"

#include <vector>

#include "convert/input_lines.h"
#include "convert/read_id.h"

namespace vessmark {

namespace {

constexpr std::string_view kTerminalHint =
#ifdef _WIN32
    "vessmark-id: type ids, one per line; end with Ctrl-Z then Enter\n";
#else
    "vessmark-id: type ids, one per line; end with Ctrl-D\n";
#endif

// Reads and writes of 64 KiB already cost little beside the conversion, and small
// buffers keep the program's memory small and flat.
constexpr std::size_t kReadSize = std::size_t{1} << 16;
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

// The batch loop: big reads, cut into lines as they come, output gathered in one buffer.
void ConvertStandardInput(StreamConverter& converter, const IdToolIo& io) {
    InputLines lines([&converter](std::string_view line, bool overlong) {
        if (overlong) {
            converter.OverlongLine(line);
        } else {
            converter.Line(line);
        }
    });
    std::vector<char> buffer(kReadSize);
    for (;;) {
        // Whoever types the lines sees each answer before typing the next.
        converter.Flush();
        const std::size_t count = io.read_input(buffer);
        if (count == 0) break;
        lines.Feed({buffer.data(), count});
    }
    lines.Finish();
    converter.Flush();
}

}  // namespace

StreamConverter::StreamConverter(const Options& options, const IdToolIo& io,
                                 ProfileNameResolver* resolver)
    : line_(options.convert), io_(io), resolver_(resolver) {
    out_.reserve(kFlushSize + 1024);
}

void StreamConverter::Line(std::string_view line) {
    ++line_number_;
    Finish(line_.Line(line, out_), line_number_);
}

void StreamConverter::OverlongLine(std::string_view head) {
    ++line_number_;
    Finish(line_.OverlongLine(head, out_), line_number_);
}

void StreamConverter::Argument(std::string_view arg) {
    Finish(line_.Argument(arg, out_), 0);
}

void StreamConverter::Flush() {
    if (out_.empty()) return;
    io_.write_output(out_);
    out_.clear();
}

void StreamConverter::Finish(LineResult result, std::uint64_t line_number) {
    if (result.kind == LineKind::ProfileName) {
        result = Resolve(result);
    } else if (result.kind == LineKind::Guid) {
        result = line_.Reject(result.text, result.verdict, result.reason, out_);
    }
    if (result.rejected()) {
        rejected_ = true;
        message_.assign(kIdToolName).append(": ");
        AppendRejectionMessage(message_, line_number, result);
        io_.write_error(message_);
    }
    if (out_.size() >= kFlushSize) Flush();
}

LineResult StreamConverter::Resolve(const LineResult& line) {
    if (!resolver_) return line_.Reject(line.text, kNotAnId, kProfileNameNeedsResolve, out_);
    const Resolution& found = resolver_->Resolve(line.profile_name);
    if (!found.ok()) return line_.Reject(line.text, kUnresolved, found.problem, out_);
    const ParsedId parsed = ParseSteamId(std::to_string(found.steam_id64));
    if (!parsed.ok()) return line_.Reject(line.text, kUnresolved, parsed.reason, out_);
    return line_.Found(line.text, parsed.id, out_);
}

void ConvertIds(StreamConverter& converter, const Options& options, const IdToolIo& io) {
    if (options.reads_input && io.input_is_terminal) io.write_error(kTerminalHint);
    for (const std::string_view id : options.ids) {
        if (id == "-") {
            converter.Flush();
            ConvertStandardInput(converter, io);
        } else {
            converter.Argument(id);
        }
    }
    converter.Flush();
}

}  // namespace vessmark
