// Search, frame decoding and sign output of the streaming decoder.
#include "qire/morse/cw_decoder.h"

#include "qire/morse/frame_trellis.h"
#include "qire/morse/free_text.h"
#include "qire/morse/morse_alphabet.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qire::morse {

namespace {
constexpr double Rate = ToneFrontEnd::BasebandRate;
constexpr double ChunkSamples = 2.0 * Rate;     // markers are searched 2 s at a time
constexpr double FilterDelay = 8.0;             // decimator group delay, baseband samples
constexpr double SnrBandwidthHz = 2500.0;
constexpr double MaxDriftForWholeDashes = 4.0;  // Hz/s
constexpr std::string_view MarkerText = "DE QX0TLM QIRE";
}  // namespace

CwDecoder::CwDecoder(const DecoderSettings& settings)
    : settings_(settings),
      frontEnd_(FrontEndSettings{settings.WorkingRate, settings.IQ, settings.MinPitchHz, settings.MaxPitchHz,
                                 settings.PitchHz})
{
}

void CwDecoder::Process(std::span<const std::complex<float>> samples, std::vector<DecodedSign>& out)
{
    baseband_.clear();
    pitch_.clear();
    frontEnd_.Push(samples, baseband_, pitch_);
    history_.Append(baseband_, pitch_);
    status_.Seconds += static_cast<double>(samples.size()) / settings_.WorkingRate;
    if (!pitch_.empty())
        status_.PitchHz = pitch_.back();
    Step(out, false);
}

void CwDecoder::Finish(std::vector<DecodedSign>& out)
{
    baseband_.clear();
    pitch_.clear();
    frontEnd_.Flush(baseband_, pitch_);
    history_.Append(baseband_, pitch_);
    Step(out, true);
}

void CwDecoder::Step(std::vector<DecodedSign>& out, bool finishing)
{
    const double markerSlots = static_cast<double>(marker_.Slots.size());
    for (;;) {
        const double end = static_cast<double>(history_.End());
        if (pending_) {
            const double fieldStart = pending_->Start + markerSlots * pending_->Slot;
            const double deadline = fieldStart + (MaxFieldSlots + 9) * pending_->Slot;
            if (end < deadline && !finishing)
                return;
            const MarkerFit fit = *pending_;
            pending_.reset();
            if (text_)
                DecodeText(out, static_cast<int>(std::floor((fit.Start - text_->Start) / text_->Slot)) - 3);
            DecodeFrame(fit, out);
            continue;
        }
        MarkerSearch search;
        if (settings_.Wpm) {
            search.MinSlot = search.MaxSlot = 1.2 / *settings_.Wpm * Rate;
        } else {
            search.MinSlot = 1.2 / settings_.MaxWpm * Rate;
            search.MaxSlot = 1.2 / settings_.MinWpm * Rate;
        }
        searchFrom_ = std::max(searchFrom_, static_cast<double>(history_.Oldest()));
        const double lookAhead = (markerSlots + 2.0) * search.MaxSlot;
        double to = searchFrom_ + ChunkSamples;
        if (text_ && searchFrom_ > text_->Start + MaxTextSlots * text_->Slot)
            DecodeText(out, MaxTextSlots);
        if (to + lookAhead > end) {
            if (!finishing)
                return;
            to = end - lookAhead;
            if (to <= searchFrom_) {
                if (text_)
                    DecodeText(out, static_cast<int>(std::floor((end - text_->Start) / text_->Slot)) - 1);
                return;
            }
        }
        pending_ = FindMarker(history_, marker_, search, searchFrom_, to);
        if (!pending_)
            searchFrom_ = to;
    }
}

void CwDecoder::Emit(std::vector<DecodedSign>& out, std::string text, double start, double end, double slot,
                     double snrDb, double confidence)
{
    DecodedSign sign;
    sign.Text = std::move(text);
    sign.StartSeconds = std::max(0.0, (start - FilterDelay) / Rate);
    sign.EndSeconds = std::max(0.0, (end - FilterDelay) / Rate);
    sign.PitchHz = history_.PitchAt(0.5 * (start + end));
    sign.Wpm = 1.2 * Rate / slot;
    sign.SnrDb = snrDb;
    sign.Confidence = confidence;
    out.push_back(std::move(sign));
}

void CwDecoder::DecodeFrame(const MarkerFit& fit, std::vector<DecodedSign>& out)
{
    const double slot = fit.Slot;
    const double fieldStart = fit.Start + static_cast<double>(marker_.Slots.size()) * slot;
    const int available = static_cast<int>(std::floor((static_cast<double>(history_.End()) - fieldStart) / slot)) - 1;
    // How fast the tone moved over the frame: the tracker's residual error
    // grows with it, and with it the carrier's turn within a dash.
    const double span = std::min<double>(available, MaxFieldSlots) * slot;
    const double driftHzPerS =
        span > 0.0 ? std::abs(history_.PitchAt(fieldStart + span) - history_.PitchAt(fit.Start)) / ((fieldStart + span - fit.Start) / Rate)
                   : 0.0;
    const FieldsDecode fields = DecodeFields(history_, fieldStart, slot, fit.Noise, fit.Signal, available,
                                             driftHzPerS < MaxDriftForWholeDashes);

    const double signal = fields.Complete ? fields.Signal : fit.Signal;
    const double snrDb = 10.0 * std::log10(std::max(signal, 1e-6) / (SnrBandwidthHz * slot / Rate));
    status_.Wpm = 1.2 * Rate / slot;
    status_.SnrDb = snrDb;

    // The marker, sign by sign, on the fitted clock.
    double at = fit.Start;
    double lastEnd = at;
    for (char c : MarkerText) {
        if (c == ' ') {
            at += 4.0 * slot;  // a word gap is four slots longer than a letter gap
            continue;
        }
        if (at > fit.Start + 1e-9 && at - lastEnd > 5.0 * slot)
            Emit(out, " ", lastEnd, at, slot, snrDb, 1.0);
        const double length = static_cast<double>(SlotsOf(CodeOf(c)).size());
        Emit(out, std::string(1, c), at, at + length * slot, slot, snrDb, 1.0);
        lastEnd = at + length * slot;
        at = lastEnd + 3.0 * slot;
    }
    // Which signs are shown: each sure enough, and all together too.
    std::vector<bool> shown(fields.Digits.size());
    std::vector<std::size_t> order(fields.Digits.size());
    double together = 1.0;
    for (std::size_t g = 0; g < fields.Digits.size(); ++g) {
        shown[g] = fields.Digits[g].Letter != '?' && fields.Digits[g].Confidence >= settings_.ConfidenceBar;
        if (shown[g])
            together *= fields.Digits[g].Confidence;
        order[g] = g;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return fields.Digits[a].Confidence < fields.Digits[b].Confidence; });
    for (std::size_t i = 0; i < order.size() && together < settings_.FrameConfidenceBar; ++i)
        if (shown[order[i]]) {
            shown[order[i]] = false;
            together /= std::max(fields.Digits[order[i]].Confidence, 1e-12);
        }
    for (std::size_t g = 0; g < fields.Digits.size(); ++g) {
        const FieldDigit& d = fields.Digits[g];
        if (g % 2 == 0)
            Emit(out, " ", lastEnd, d.Start, slot, snrDb, 1.0);
        const bool sure = shown[g];
        Emit(out, sure ? std::string(1, d.Letter) : std::string("?"), d.Start, d.End, slot, snrDb, d.Confidence);
        lastEnd = d.End;
    }
    Emit(out, "\n", lastEnd, lastEnd, slot, snrDb, 1.0);

    int sure = 0;
    for (const FieldDigit& d : fields.Digits)
        sure += d.Letter != '?' && d.Confidence >= settings_.ConfidenceBar ? 1 : 0;
    // A frame mostly unsure may have been a false start: look again from
    // its fields on, so that a real marker inside them is not skipped.
    const bool believable = fields.Complete && 2 * sure >= FieldDigits;
    lastFrameEnd_ = believable ? fields.End : fieldStart;
    if (believable)
        text_ = TextAfterFrame{fields.End, fields.Slot, fit.Noise, std::max(fields.Signal, 0.5), snrDb};
    searchFrom_ = std::max(searchFrom_, lastFrameEnd_ - 2.0 * slot);
}

void CwDecoder::DecodeText(std::vector<DecodedSign>& out, int slots)
{
    const TextAfterFrame text = *text_;
    text_.reset();
    const std::vector<TextSign> signs = DecodeFreeText(history_, text.Start, text.Slot, text.Noise, text.Signal, slots);
    // A squelch on the decoder's own confidence: text mostly unsure is noise.
    int letters = 0, sure = 0;
    for (const TextSign& s : signs)
        if (s.Letter) {
            ++letters;
            sure += s.Confidence >= settings_.ConfidenceBar ? 1 : 0;
        }
    if (letters == 0 || 2 * sure <= letters)
        return;
    for (const TextSign& s : signs) {
        if (!s.Letter)
            Emit(out, " ", s.Start, s.End, text.Slot, text.SnrDb, 1.0);
        else
            Emit(out, s.Confidence >= settings_.ConfidenceBar ? std::string(1, s.Letter) : std::string("?"), s.Start,
                 s.End, text.Slot, text.SnrDb, s.Confidence);
    }
    Emit(out, "\n", signs.back().End, signs.back().End, text.Slot, text.SnrDb, 1.0);
}

}  // namespace qire::morse
