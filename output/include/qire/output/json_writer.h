// JSON Lines output: one object per frame marker line, ended by LF.
//   {"file":"pass.log","frame":2,"status":"ok","text":"QIRE 89 CF ...",
//    "values":{"DTMF Command":0,"3.3 Volts [V]":3.3094816,...},
//    "satellite_status":{"Satellite Mode":"FLIGHT",...,"Mailbox":false},
//    "fet_status":{"APD3.3A":"ON",...},"start_s":null,...,"confidence":null}
// For a frame not decoded every value and both status objects are null; for
// a partial frame those of the fields it lacks. start_s to snr_db and
// confidence are numbers for a frame from a recording only.
#pragma once

#include "qire/output/frame_writer.h"

#include <string>
#include <string_view>
#include <vector>

namespace qire {

// Appends `bytes` as a JSON string: quotes, backslashes and control
// characters escaped, and each ill-formed UTF-8 sequence replaced by U+FFFD,
// so that the output is valid JSON whatever the input held.
void AppendJsonString(std::string& out, std::string_view bytes);

class JsonLinesWriter final : public FrameWriter {
public:
    explicit JsonLinesWriter(const ChannelTable& channels);
    void Write(std::string& out, const FrameRow& row) override;

private:
    std::vector<std::string> valueKeys_;  // "\"3.3 Volts [V]\":" for each channel
};

}  // namespace qire
