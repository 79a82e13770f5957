#include "qire/output/frame_writer.h"

#include "qire/output/csv_writer.h"
#include "qire/output/json_writer.h"
#include "qire/telemetry/beacon_line.h"
#include "qire/output/frame_report.h"

#include <array>

namespace qire {
namespace {

// Exactly the bytes that each frame's report file would hold, one after the other.
class ReportWriter final : public FrameWriter {
public:
    ReportWriter(const ChannelTable& channels, std::string_view decimalSeparator)
        : channels_(channels), decimalSeparator_(decimalSeparator)
    {
    }

    void Write(std::string& out, const FrameRow& row) override
    {
        AppendFrameReport(out, channels_, row.Record, row.Number, decimalSeparator_);
    }

private:
    const ChannelTable& channels_;
    std::string decimalSeparator_;
};

}  // namespace

void AppendChannelValue(std::string& out, const FrameRecord& record, std::size_t channel)
{
    // Formatting a double is the dearest step of a row, and a channel has
    // only 256 values: the texts of all of them are made once.
    using Texts = std::array<std::array<std::string, 256>, ChannelCount>;
    static const Texts texts = [] {
        Texts all;
        for (int c = 0; c < ChannelCount; ++c) {
            for (int b = 0; b < 256; ++b) {
                std::string& text = all[static_cast<std::size_t>(c)][static_cast<std::size_t>(b)];
                AppendNumberText(text, CalibratedValue(c, b));
            }
        }
        return all;
    }();
    out += texts[channel][record.Field[channel]];
}

std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format, const ChannelTable& channels,
                                             std::string_view decimalSeparator)
{
    switch (format) {
    case OutputFormat::Report:
        return std::make_unique<ReportWriter>(channels, decimalSeparator);
    case OutputFormat::Json:
        return std::make_unique<JsonLinesWriter>(channels);
    case OutputFormat::Text:
        return nullptr;
    case OutputFormat::Csv:
        break;
    }
    return std::make_unique<CsvWriter>(channels);
}

}  // namespace qire
