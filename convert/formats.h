#pragma once
// The output formats: ONE table names each (vessmark-id's option, the page's download,
// its file name's end and MIME type) and holds its writer, the few functions that lay out
// a header, a blank line, an id and a rejected line. The line converter, the command
// line's options and the page's buttons are all read from it, so a new format is a row
// and its writer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/fields.h"

namespace vessmark {

enum class OutputFormat {
    Table,  // every form, one "Caption  value" row each; a blank line between ids
    Json,   // one JSON object per line (JSON Lines), null for an empty or comment line
    Field,  // one form per line, an empty line for a line without it
    Csv,    // one row per line under CsvHeader's columns
};

struct ConvertOptions {
    OutputFormat format = OutputFormat::Table;
    IdField field = IdField::Guid;  // OutputFormat::Field's
    FormatOptions format_options;
};

// What a writer is handed for one line.
struct WriteContext {
    const ConvertOptions& options;
    std::uint64_t ids_written;  // ids this converter wrote before this one
    // Where GUIDs are noted to be written later (AppendField's); null: written at once.
    LaterGuids* later_guids = nullptr;
};

struct FormatWriter {
    // Before the first line: nothing where null.
    void (*header)(std::string& out);
    // An empty or comment line (text: the line without its white space).
    void (*blank)(std::string& out, std::string_view text);
    // An id, and the form its text was read as. Returns false, with why appended to
    // reason and nothing to out, when the id lacks what the format writes (--field's form).
    bool (*id)(std::string& out, std::string_view text, const IdToWrite& id,
               const WriteContext& context, std::string& reason);
    // A rejected line: the input as quoted (cut already), and why.
    void (*rejected)(std::string& out, std::string_view input, std::string_view reason);
};

struct OutputFormatInfo {
    OutputFormat format;
    std::string_view option;    // vessmark-id's: "--csv"
    std::string_view download;  // the page's button; empty where the page offers none
    std::string_view suffix;    // the end of a saved file's name
    std::string_view mime;      // a saved file's type
    FormatWriter writer;
    bool quotes_rejected_input;  // a rejected line's input is written in the output
};

namespace format_writers {
void CsvHeader(std::string& out);
void TableBlank(std::string& out, std::string_view text);
void JsonBlank(std::string& out, std::string_view text);
void CsvBlank(std::string& out, std::string_view text);
bool TableId(std::string& out, std::string_view text, const IdToWrite& id,
             const WriteContext& context, std::string& reason);
bool JsonId(std::string& out, std::string_view text, const IdToWrite& id,
            const WriteContext& context, std::string& reason);
bool FieldId(std::string& out, std::string_view text, const IdToWrite& id,
             const WriteContext& context, std::string& reason);
bool CsvId(std::string& out, std::string_view text, const IdToWrite& id,
           const WriteContext& context, std::string& reason);
void TableRejected(std::string& out, std::string_view input, std::string_view reason);
void JsonRejected(std::string& out, std::string_view input, std::string_view reason);
void FieldRejected(std::string& out, std::string_view input, std::string_view reason);
void CsvRejected(std::string& out, std::string_view input, std::string_view reason);
}  // namespace format_writers

// In the page's order of downloads: the page offers those with a download name, the
// field format for the GUID.
inline constexpr std::array<OutputFormatInfo, 4> kOutputFormats{{
    {OutputFormat::Field,
     "--field",
     "GUIDs",
     "-guids.txt",
     "text/plain",
     {nullptr, format_writers::TableBlank, format_writers::FieldId, format_writers::FieldRejected},
     false},
    {OutputFormat::Json,
     "--json",
     "JSON Lines",
     ".jsonl",
     "application/jsonl",
     {nullptr, format_writers::JsonBlank, format_writers::JsonId, format_writers::JsonRejected},
     true},
    {OutputFormat::Csv,
     "--csv",
     "CSV",
     ".csv",
     "text/csv",
     {format_writers::CsvHeader, format_writers::CsvBlank, format_writers::CsvId,
      format_writers::CsvRejected},
     true},
    {OutputFormat::Table,
     {},
     {},
     ".txt",
     "text/plain",
     {nullptr, format_writers::TableBlank, format_writers::TableId, format_writers::TableRejected},
     false},
}};

static_assert(
    [] {
        for (const OutputFormatInfo& info : kOutputFormats) {
            int rows = 0;
            for (const OutputFormatInfo& other : kOutputFormats)
                rows += other.format == info.format;
            if (rows != 1) return false;
        }
        return true;
    }(),
    "every format has one row");

constexpr const OutputFormatInfo& InfoOf(OutputFormat format) {
    for (const OutputFormatInfo& info : kOutputFormats) {
        if (info.format == format) return info;
    }
    return kOutputFormats.back();
}

// The page's downloads, in order: the options each converts with.
constexpr ConvertOptions DownloadOptions(const OutputFormatInfo& info) {
    return {info.format, IdField::Guid, {}};
}

}  // namespace vessmark
