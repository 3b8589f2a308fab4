/*
 * Lays out lines of converted ids as a table, JSON Lines, CSV or a single form, through functions
 * that kOutputFormats holds as pointers. For a line of input, one of a format's blank, id or
 * rejected writers appends to the caller's string. The id writers pass later_guids down, and a
 * placeholder noted there is an offset into that string, so text before it must not move until the
 * digits are filled in.
 */
#include "convert/formats.h"

#include "convert/text.h"

namespace vessmark::format_writers {

namespace {

// A spreadsheet's line end, as RFC 4180 has it.
constexpr std::string_view kCsvLineEnd = "\r\n";

// Every field's column left empty, up to the error's.
void AppendCsvEmptyFields(std::string& out) {
    // With 16 forms this is 17 commas, so after the input column the next text lands in column 18,
    // the error's.
    out.append(kIdFields.size() + 1, ',');
}

}  // namespace

void CsvHeader(std::string& out) {
    out.append("input");
    for (const IdFieldInfo& info : kIdFields) out.append(",").append(info.name);
    out.append(",error").append(kCsvLineEnd);
}

void TableBlank(std::string& out, std::string_view) {
    out.push_back('\n');
}

void JsonBlank(std::string& out, std::string_view) {
    out.append("null\n");
}

void CsvBlank(std::string& out, std::string_view text) {
    AppendCsvField(out, text);
    AppendCsvEmptyFields(out);
    out.append(kCsvLineEnd);
}

bool TableId(std::string& out, std::string_view, const IdToWrite& id, const WriteContext& context,
             std::string&) {
    // The separator goes before an id, not after it, so the first has none above and the last none
    // below.
    if (context.ids_written != 0) out.push_back('\n');
    AppendTable(out, id, context.options.format_options, context.later_guids);
    return true;
}

bool JsonId(std::string& out, std::string_view text, const IdToWrite& id,
            const WriteContext& context, std::string&) {
    out.append("{\"input\":");
    AppendJsonString(out, text);
    // Starts with its own comma, so the input member has to come first.
    AppendJsonIdFields(out, id, context.options.format_options, context.later_guids);
    out.append("}\n");
    return true;
}

bool FieldId(std::string& out, std::string_view, const IdToWrite& id, const WriteContext& context,
             std::string& reason) {
    // Checked before out is touched, since a false return promises nothing was appended there.
    if (AppendMissingFieldReason(reason, context.options.field, id)) return false;
    AppendField(out, context.options.field, id, context.options.format_options,
                context.later_guids);
    out.push_back('\n');
    return true;
}

bool CsvId(std::string& out, std::string_view text, const IdToWrite& id,
           const WriteContext& context, std::string&) {
    AppendCsvField(out, text);
    for (const IdFieldInfo& info : kIdFields) {
        // Written even when the id lacks the form, which keeps later values under their headers.
        out.push_back(',');
        // Every value is ASCII without commas or quotes: nothing to quote.
        if (HasField(info.field, id))
            AppendField(out, info.field, id, context.options.format_options, context.later_guids);
    }
    out.push_back(',');
    out.append(kCsvLineEnd);
    return true;
}

void TableRejected(std::string&, std::string_view, std::string_view) {
    // A table has no line per input to keep.
}

void JsonRejected(std::string& out, std::string_view input, std::string_view reason) {
    out.append("{\"input\":");
    AppendJsonString(out, input);
    out.append(",\"error\":");
    AppendJsonString(out, reason);
    out.append("}\n");
}

void FieldRejected(std::string& out, std::string_view, std::string_view) {
    // The empty line keeps output line n matching input line n.
    out.push_back('\n');
}

void CsvRejected(std::string& out, std::string_view input, std::string_view reason) {
    AppendCsvField(out, input);
    AppendCsvEmptyFields(out);
    AppendCsvField(out, reason);
    out.append(kCsvLineEnd);
}

}  // namespace vessmark::format_writers
