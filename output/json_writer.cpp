/*
 * Writes each frame as one JSON object on a line of its own, built by appending to the caller's
 * buffer. The constructor escapes the channel captions once into ready-made keys, and Write then
 * joins these with the row's values, taking the status objects from channels 5 and 11. Keys are
 * written even when their data is absent, with null as the value, so the objects of one writer
 * share the same top-level keys.
 */
#include "qire/output/json_writer.h"

#include "qire/telemetry/status_words.h"
#include "qire/telemetry/value_text.h"
#include "qire/output/utf8_text.h"

#include <cmath>

namespace qire {
namespace {

std::string_view Trimmed(std::string_view label)
{
    // For a label of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // yields an empty view. "Mode  " gives 3 + 1, so four characters stay.
    return label.substr(0, label.find_last_not_of(' ') + 1);
}

// The shared N makes the compiler reject labels and texts of different lengths, so one index
// serves both.
template <std::size_t N>
void AppendFlags(std::string& out, const std::array<std::string_view, N>& labels,
                 const std::array<std::string_view, N>& texts)
{
    for (std::size_t k = 0; k < N; ++k) {
        if (k > 0)
            out += ',';
        AppendJsonString(out, Trimmed(labels[k]));
        out += ':';
        AppendJsonString(out, texts[k]);
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    while (!bytes.empty()) {
        const auto c = static_cast<unsigned char>(bytes[0]);
        std::size_t used = 1;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            std::size_t maximalPart = 0;
            used = Utf8SequenceLength(bytes, maximalPart);
            if (used == 0) {
                out += ReplacementCharacter;
                // An ill-formed part is at least one byte long, so the loop always advances.
                used = maximalPart;
            } else {
                out += bytes.substr(0, used);
            }
        }
        bytes.remove_prefix(used);
    }
    out += '"';
}

JsonLinesWriter::JsonLinesWriter(const ChannelTable& channels)
{
    // Keys are stored in table order, because Write uses a key's index as the channel number.
    for (const ChannelInfo& channel : channels) {
        std::string key;
        AppendJsonString(key, ChannelCaption(channel));
        key += ':';
        valueKeys_.push_back(std::move(key));
    }
}

void JsonLinesWriter::Write(std::string& out, const FrameRow& row)
{
    const FrameRecord& record = row.Record;

    out += "{\"file\":";
    AppendJsonString(out, row.File);
    out += ",\"frame\":";
    out += std::to_string(row.Number);
    out += ",\"status\":";
    AppendJsonString(out, FrameStateWord(record.State));
    out += ",\"text\":";
    AppendJsonString(out, record.Text);

    out += ",\"values\":{";
    for (std::size_t c = 0; c < valueKeys_.size(); ++c) {
        if (c > 0)
            out += ',';
        // The key already holds its quotes and colon, so the value follows directly.
        out += valueKeys_[c];
        if (record.Known(c))
            AppendChannelValue(out, record, c);
        else
            out += "null";
    }
    out += '}';

    // A status byte not received (or no frame) has no words: null.
    if (record.Known(5)) {
        const std::uint8_t status = StatusByte(record.Value[5]);
        out += ",\"satellite_status\":{";
        AppendFlags(out, SatelliteStatusLabels, SatelliteStatusTexts(status));
        // Mailbox is written apart from the flag words because it is a JSON boolean, not a string.
        out += ",\"Mailbox\":";
        out += MailboxOn(status) ? "true" : "false";
        out += '}';
    } else {
        out += ",\"satellite_status\":null";
    }
    if (record.Known(11)) {
        out += ",\"fet_status\":{";
        AppendFlags(out, FetStatusLabels, FetStatusTexts(StatusByte(record.Value[11])));
        out += '}';
    } else {
        out += ",\"fet_status\":null";
    }
    // Where a frame from a recording was heard; null for text.
    static constexpr std::array<std::string_view, 5> kHeardKeys = {
        ",\"start_s\":", ",\"end_s\":", ",\"pitch_hz\":", ",\"wpm\":", ",\"snr_db\":"};
    // The keys must stay in the order of HeardFields, as index k pairs them.
    for (std::size_t k = 0; k < kHeardKeys.size(); ++k) {
        out += kHeardKeys[k];
        if (row.Heard) {
            // HeardFields returns a temporary array, so the pair is copied out; a reference to its
            // element would dangle after this statement.
            const auto [value, decimals] = HeardFields(*row.Heard)[k];
            AppendFixedNumber(out, value, decimals);
        } else {
            out += "null";
        }
    }
    out += ",\"confidence\":";
    if (row.Heard)
        AppendFixedNumber(out, row.Heard->Confidence, ConfidenceDecimals);
    else
        out += "null";
    out += ",\"utc\":";
    // Tested separately from Heard, so either may be present without the other.
    if (row.Utc) {
        out += '"';
        AppendUtcText(out, *row.Utc);
        out += '"';
    } else {
        out += "null";
    }
    out += "}\n";
}

}  // namespace qire
