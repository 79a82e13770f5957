// CSV output: a header line, then one row per frame marker line. Fields are
// quoted as RFC 4180 asks (only where needed) and rows end with CR LF. The
// output is UTF-8: bytes of a text or file name that are not become U+FFFD.
#pragma once

#include "qire/output/frame_writer.h"

#include "qire/telemetry/frame_builder.h"

#include <span>
#include <string>
#include <string_view>

namespace qire {

// Appends `field`, in double quotes with inner quotes doubled when it holds a
// comma, a double quote, CR or LF; ill-formed UTF-8 in it becomes U+FFFD.
void AppendCsvField(std::string& out, std::string_view field);

class CsvWriter final : public FrameWriter {
public:
    explicit CsvWriter(const ChannelTable& channels);

    // file,frame,status,text, then each channel's caption ("3.3 Volts [V]"),
    // start_s,end_s,pitch_hz,wpm,snr_db and confidence.
    void Begin(std::string& out) override;

    // Values as AppendNumberText writes them; empty cells for frames not
    // decoded and for the fields a partial frame lacks.
    void Write(std::string& out, const FrameRow& row) override;

private:
    std::string header_;
};

// The whole CSV of `frames` from the input named `file`: the header, then
// one row per frame, exactly as qire-decode writes it for that input.
std::string CsvText(const ChannelTable& channels, std::string_view file, std::span<const Frame> frames);

}  // namespace qire
