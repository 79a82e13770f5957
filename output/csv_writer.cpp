#include "qire/output/csv_writer.h"

#include "qire/output/utf8_text.h"

namespace qire {
namespace {

constexpr std::string_view kRowEnd = "\r\n";

}  // namespace

void AppendCsvField(std::string& out, std::string_view field)
{
    // A plain loop: find_first_of calls memchr once for every character.
    bool quote = false;
    bool ascii = true;
    for (char c : field) {
        quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // Bytes that are not UTF-8 become U+FFFD, as in JSON: the output is UTF-8.
    std::string valid;
    if (!ascii) {
        AppendValidUtf8(valid, field);
        field = valid;
    }
    if (!quote) {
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
    header_ += ",start_s,end_s,pitch_hz,wpm,snr_db";
    header_ += ",confidence,utc";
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
    out += FrameStateWord(row.Record.State);
    out += ',';
    AppendCsvField(out, row.Record.Text);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
        out += ',';
        if (row.Record.Known(c))
            AppendChannelValue(out, row.Record, c);
    }
    // Where a frame from a recording was heard; empty for text.
    if (row.Heard) {
        for (const auto& [value, decimals] : HeardFields(*row.Heard)) {
            out += ',';
            AppendFixedNumber(out, value, decimals);
        }
    } else {
        out += ",,,,,";
    }
    // The frame's probability, from a recording only.
    out += ',';
    if (row.Heard)
        AppendFixedNumber(out, row.Heard->Confidence, ConfidenceDecimals);
    // Last, so that the columns before keep their places; empty when unknown.
    out += ',';
    if (row.Utc)
        AppendUtcText(out, *row.Utc);
    out += kRowEnd;
}

std::string CsvText(const ChannelTable& channels, std::string_view file, std::span<const Frame> frames)
{
    CsvWriter writer(channels);
    std::string out;
    writer.Begin(out);
    for (const Frame& frame : frames)
        writer.Write(out, FrameRow{file, frame.Number, frame.Record, nullptr, std::nullopt});
    return out;
}

}  // namespace qire
