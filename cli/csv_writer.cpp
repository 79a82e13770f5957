/*
 * Turns frames into CSV text appended to the caller's string. The header is built once from the
 * channel table and stays the same for each output.
 */
#include "cli/csv_writer.h"

namespace qire::cli {
namespace {

constexpr std::string_view kRowEnd = "\r\n";

}  // namespace

void AppendCsvField(std::string& out, std::string_view field)
{
    // Only a field holding a comma, a quote, CR or LF needs quotes, and a quote inside is doubled:
    // a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

CsvWriter::CsvWriter(const ChannelTable& channels)
{
    header_ = "file,frame,status,text";
    for (const ChannelInfo& channel : channels) {
        header_ += ',';
        AppendCsvField(header_, ChannelCaption(channel));
    }
    header_ += kRowEnd;
}

void CsvWriter::Begin(std::string& out)
{
    out += header_;
}

void CsvWriter::Write(std::string& out, const FrameRow& row)
{
    AppendCsvField(out, row.File);
    out += ',';
    out += std::to_string(row.Number);
    out += ',';
    out += FrameStatusWord(row.Record.State);
    out += ',';
    AppendCsvField(out, row.Record.Text);
    const bool decoded = row.Record.Decoded();
    for (double value : row.Record.Value) {
        // The comma is written for an undecoded frame too, so that its empty cells keep the row's
        // width.
        out += ',';
        if (decoded)
            AppendShortestNumber(out, value);
    }
    out += kRowEnd;
}

}  // namespace qire::cli
