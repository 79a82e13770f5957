// Binning predicted against observed errors of decoded frames.
#include "qire/test/calibration.h"

#include "qire/morse/morse_alphabet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qire::test {

namespace {

constexpr double MatchSeconds = 3.0;  // frames are half a minute apart
constexpr const char* Hex = "0123456789ABCDEF";
// Bounds of half-open bins: an error of exactly 0.01 counts in 0.01 to 0.05, not in the bin below.
// The last bound lies just over 1 so that a predicted error of exactly 1.0 still finds a bin.
constexpr double Edges[] = {0.0, 1e-4, 1e-3, 1e-2, 5e-2, 0.2, 0.5, 1.0 + 1e-9};

}  // namespace

// Walks the keyed text marker by marker, pairing the n-th "QIRE " with the n-th frame, and turns
// the slots keyed before the fields into seconds. Frames left over when the markers run out are
// dropped.
std::vector<SentFrame> SentFrames(const synth::BeaconPass& pass, double leadSeconds, double dotSeconds)
{
    std::vector<SentFrame> out;
    std::size_t from = 0;
    for (const synth::FrameBytes& bytes : pass.Frames) {
        const std::size_t at = pass.Text.find("QIRE ", from);
        if (at == std::string::npos)
            break;
        from = at + 5;
        // The slots up to the marker's last sign, then a word gap.
        const std::size_t slots = morse::KeyText(pass.Text.substr(0, at + 4)).size() + 7;
        out.push_back(SentFrame{bytes, leadSeconds + static_cast<double>(slots) * dotSeconds});
    }
    return out;
}

Calibration::Calibration()
{
    for (auto& bins : bins_)
        for (std::size_t i = 0; i + 1 < std::size(Edges); ++i)
            bins.push_back(Bin{Edges[i], Edges[i + 1]});
}

void Calibration::Count(Kind kind, double predictedError, bool wrong)
{
    // Rounding can push one minus a confidence slightly below 0, where no bin would take it.
    predictedError = std::clamp(predictedError, 0.0, 1.0);
    for (Bin& bin : bins_[kind])
        if (predictedError >= bin.Low && predictedError < bin.High) {
            ++bin.Count;
            // A sum here; Table() divides it by the count to get the mean.
            bin.Predicted += predictedError;
            bin.Errors += wrong ? 1 : 0;
            return;
        }
}

// Finds each marker in the decoded signs, takes the 22 digits after it on the same line and scores
// them against the sent frame that starts at nearly the same time. Both times must run on the same
// clock.
void Calibration::Add(const std::vector<morse::DecodedSign>& signs, const std::vector<SentFrame>& sent)
{
    std::string letters;  // the signs' letters so far, blanks left out
    for (std::size_t i = 0; i < signs.size(); ++i) {
        if (signs[i].Text == " " || signs[i].Text == "\n")
            continue;
        letters += signs[i].Text;
        if (letters.size() < 4 || letters.compare(letters.size() - 4, 4, "QIRE") != 0)
            continue;
        // The frame's digits: the 22 signs that carry a reading, before its line ends.
        std::vector<const morse::DecodedSign*> digits;
        std::size_t j = i + 1;
        for (; j < signs.size() && signs[j].Text != "\n"; ++j)
            if (signs[j].Likely != 0)
                digits.push_back(&signs[j]);
        // Without exactly 22 digits they can't be paired with the bytes. The scan then goes on
        // right after the marker, so a later marker on the same line still counts.
        if (digits.size() != 22)
            continue;
        i = j;
        const SentFrame* match = nullptr;
        for (const SentFrame& f : sent)
            if (std::abs(f.FieldsStart - digits.front()->StartSeconds) < MatchSeconds)
                match = &f;
        morse::JointConfidence frameRight;
        bool frameWrong = false;
        for (std::size_t f = 0; f < 11; ++f) {
            morse::JointConfidence fieldRight;
            bool fieldWrong = false;
            for (std::size_t h = 0; h < 2; ++h) {
                const morse::DecodedSign& d = *digits[2 * f + h];
                // The high digit comes first: 0xA7 gives 10, then 7, compared as 'A' and '7'. With
                // no sent frame near, -1 makes every digit count as wrong.
                const int nibble = match ? (h == 0 ? match->Bytes[f] >> 4 : match->Bytes[f] & 15) : -1;
                const bool wrong = nibble < 0 || d.Likely != Hex[nibble];
                Count(Digit, 1.0 - d.Confidence, wrong);
                fieldRight.Add(d);
                frameRight.Add(d);
                fieldWrong = fieldWrong || wrong;
            }
            // One wrong digit makes its field wrong, and one wrong field the whole frame.
            Count(Field, 1.0 - fieldRight.Value(), fieldWrong);
            frameWrong = frameWrong || fieldWrong;
        }
        Count(Frame, 1.0 - frameRight.Value(), frameWrong);
    }
}

std::string Calibration::Table() const
{
    static constexpr const char* Names[] = {"digits", "fields", "frames"};
    std::string out;
    char line[200];
    for (int kind = 0; kind < Kinds; ++kind)
        for (const Bin& bin : bins_[static_cast<std::size_t>(kind)]) {
            // Also keeps the divisions below from dividing by zero.
            if (bin.Count == 0)
                continue;
            std::snprintf(line, sizeof line, "  %-6s predicted error %.0e..%-5.0e n=%-6d predicted=%.2e observed=%.2e (%d)\n",
                          Names[kind], bin.Low, std::min(bin.High, 1.0), bin.Count, bin.Predicted / bin.Count,
                          static_cast<double>(bin.Errors) / bin.Count, bin.Errors);
            out += line;
        }
    return out;
}

}  // namespace qire::test
