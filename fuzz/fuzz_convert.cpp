// The page's path: a whole text through ConvertText, in every format. Never a crash; the
// lines the decoder cuts are the same however the bytes arrive; a CSV has its header and
// one row of the header's width per input line; messages never carry a raw ESC.
// The first input byte picks the format, the field and the size of the pieces.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert/fields.h"
#include "convert/input_lines.h"
#include "convert/batch.h"
#include "fuzz/line_count.h"

namespace {

[[noreturn]] void Fail(std::string_view what) {
    std::fprintf(stderr, "fuzz_convert: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

std::vector<std::string> Lines(std::string_view bytes, std::size_t piece) {
    std::vector<std::string> lines;
    vessmark::InputLines input([&](std::string_view line, bool overlong) {
        lines.push_back(std::string(line).append(overlong ? "\x01" : ""));
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece) input.Feed(bytes.substr(at, piece));
    input.Finish();
    return lines;
}

// Fields of a CSV row, quotes honoured; a line end inside quotes stays in the field.
std::size_t CsvRows(std::string_view csv, std::size_t columns) {
    std::size_t rows = 0;
    std::size_t fields = 1;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"') quoted = i + 1 < csv.size() && csv[i + 1] == '"' ? (++i, true) : false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            ++fields;
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            if (fields != columns) Fail("a CSV row of another width than the header");
            ++rows, ++i, fields = 1;
        } else if (c == '\n' || c == '\r') {
            Fail("a bare line end outside quotes in the CSV");
        }
    }
    if (quoted || fields != 1) Fail("the CSV does not end with a whole row");
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::size_t piece = std::size_t{1} << (control >> 5);  // 1 to 128 bytes
    const std::vector<std::string> whole = Lines(bytes, std::max<std::size_t>(bytes.size(), 1));
    if (Lines(bytes, piece) != whole) Fail("pieces cut other lines than the whole");
    if (whole.size() != fuzz::CountInputLines(bytes)) Fail("lines cut other than the line ends");

    vessmark::ConvertOptions options;
    options.format = static_cast<vessmark::OutputFormat>(control & 3);
    options.field = vessmark::kIdFields[(control >> 2) % vessmark::kIdFields.size()].field;
    const vessmark::ConvertedText text = vessmark::ConvertText(bytes, options);
    if (text.lines != whole.size()) Fail("lines counted other than the decoder's");
    if (text.messages.find('\x1b') != std::string::npos) Fail("a raw ESC in a message");
    const auto newlines =
        static_cast<std::size_t>(std::count(text.output.begin(), text.output.end(), '\n'));
    switch (options.format) {
        case vessmark::OutputFormat::Json:
        case vessmark::OutputFormat::Field:
            if (newlines != whole.size()) Fail("output lines differ from input lines");
            break;
        case vessmark::OutputFormat::Csv:
            if (CsvRows(text.output, vessmark::kIdFields.size() + 2) != whole.size() + 1) {
                Fail("CSV rows differ from input lines");
            }
            break;
        case vessmark::OutputFormat::Table:
            break;
    }
    return 0;
}
