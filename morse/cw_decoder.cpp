// Search, frame decoding and sign output of the streaming decoder.
#include "qire/morse/cw_decoder.h"

#include "qire/morse/frame_trellis.h"
#include "qire/morse/free_text.h"
#include "qire/morse/keyed_runs.h"
#include "qire/morse/keying_clock.h"
#include "qire/morse/morse_alphabet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qire::morse {

namespace {
constexpr double Rate = ToneFrontEnd::BasebandRate;
constexpr double ChunkSamples = 2.0 * Rate;     // markers are searched 2 s at a time
constexpr double FilterDelay = 8.0;             // decimator group delay, baseband samples
constexpr double SnrBandwidthHz = 2500.0;
constexpr std::string_view MarkerText = "DE QX0TLM QIRE";
constexpr double LookSeconds = 0.1;             // early looks at the newest audio, this far apart
constexpr double FrameQuietDots = 5.0;          // key-up dots after a frame's last sign before it is given out (unstretched)
constexpr double WordQuietDots = 5.0;           // ... after a word between frames (unstretched)
constexpr int FieldCount = 11;
constexpr int LongestSignSlots = 19;            // "0"
constexpr int MinTextBeforeSlots = 8;           // room for a word before a marker
constexpr double ClockShift = 0.25;             // dots the clock is moved to test a reading
constexpr double PlainLookSeconds = 20.0;       // keying without a frame is measured over this much audio ...
constexpr double PlainLookEvery = 1.0;          // ... once a second
constexpr int TurnLookSlots = 200;              // keying read this long without a turn has none
// A frame read with unsure digits is read again with its elements free to
// drift when its key-down slots hold this much energy over the noise (17
// dB, about -4 dB in 2500 Hz at 22 WPM): below, noise explains the unsure
// digits, and the second reading would cost twice the time for nothing.
constexpr double ElasticLeastSignal = 50.0;
// Keying heard with its letter and word gaps stretched this much or more
// (Farnsworth) is also searched with a marker of those gaps; so is keying
// with dashes of other than three dots, with a marker of those dashes.
constexpr double LeastStretch = 1.25;
// Keying is read run by run (for a marker the template missed, or fields
// it left unsure) only this far over the noise, as its level is measured
// (about -3 dB in 2500 Hz at 22 WPM): below, noise cuts runs so often that
// the reading is mostly unsure. keyer.py, dash 3.5 and 10 % jitter at -3
// dB: 8 whole frames of 16 at 50, 11 at 35.
constexpr double RunsLeastSignal = 35.0;
// Keying without a frame is read run by run when its dots wander this
// much (the spread of their lengths' logarithm beyond what noise and the
// steps of the reading make): 10 % jitter is 0.1.
constexpr double WanderingRuns = 0.07;
// ... measured on keying this far over the noise (about +5 dB in 2500 Hz
// at 22 WPM): below, noise spreads the runs of plain keying as much (our
// synthesiser's at 110: 0.05 to 0.07), and its text is read on the clock.
constexpr double WanderingLeastSignal = 300.0;
// ... and its level holds (its key-down runs' levels spread less than this
// share): fades cut runs as a wandering hand would, and a turn's level is
// followed on the clock.
constexpr double FadingRuns = 0.15;
// A digit read by runs stands for one the clock's reading left unsure only
// when the two readings place it this close (dots): further, the fields
// are not aligned alike.
constexpr double RunsPlaceDots = 3.0;
// A reading that did not hold when the clock was moved, or whose slots hold
// what it does not explain, is still right most of the time. Of the digits
// so flagged that the reading was sure of, bench/audio's six sweeps had 90 %
// (drift and QSB) to 100 % right (4,800 digits), bench/reception's cells
// and keyer.py's long dashes, jitter and Farnsworth gaps at 0 and +10 dB 95
// to 100 % (480). Each such digit is right with its own probability times the
// least of these: the risk that the fields lie elsewhere, apart from what
// each digit is, which all of them share (`FieldDigit::Shared`: a field's
// or the frame's probability counts it once; counted for each digit, it
// made flagged fields twice as unsure as they were). Taken between those
// rates: so, the calibration bin that holds these digits had 4.9 % (14 WPM)
// to 9.7 % (drift and QSB) of them wrong in bench/audio's six sweeps (2,300
// to 2,900 frames each), within a factor 2 of 7 %; at 0.9, 14 WPM's was
// not. Under the confidence bar, so that none is shown.
constexpr double UnsteadyRight = 0.93;
// Fields placed from an end that may be the next marker's "DE": 40 % of
// those digits were right in the same sweeps (400 digits; 30 % steady,
// 67 % at 48 kHz).
constexpr double UnanchoredRight = 0.4;
static_assert(UnsteadyRight < DecoderSettings{}.ConfidenceBar && UnanchoredRight < DecoderSettings{}.ConfidenceBar,
              "a digit the checks do not trust is never shown");

// Key-up slots after a frame's last sign before it is given out: more than
// a letter gap, less than a word gap, however stretched.
int FrameQuietSlots(const MarkerFit& fit)
{
    return static_cast<int>(std::lround(FrameQuietDots * fit.GapStretch));
}

// Slots of the shortest frame: eleven "EE" fields.
double MinFrameSlots(const MarkerFit& fit)
{
    return FieldCount * (2.0 + 10.0 * fit.GapStretch);
}

// A word of the marker, or its "DE" with the E lost (in a fade, say): the
// words after a frame that reach it have run on into the next frame.
bool MarkerWord(std::string_view word)
{
    return word == "DE" || word == "D" || word == "QX0TLM" || word == "QIRE";
}

// Text read between or without frames never makes a frame: only the
// marker search and the field trellis may. Its word "QIRE", which would
// start one, is written unsure ("????"); it is a frame the marker search
// missed, on keying it could not follow.
void HideFrameMarkers(std::vector<TextSign>& signs)
{
    std::size_t wordStart = 0;
    std::string word;
    for (std::size_t i = 0; i <= signs.size(); ++i) {
        if (i < signs.size() && signs[i].Letter) {
            word += signs[i].Letter;
            continue;
        }
        if (word == "QIRE")
            for (std::size_t w = wordStart; w < i; ++w)
                signs[w].Confidence = 0.0;
        word.clear();
        wordStart = i + 1;
    }
}

// Without its rate the front end would divide by zero.
const DecoderSettings& WithRate(const DecoderSettings& settings)
{
    if (settings.WorkingRate <= 0)
        throw std::invalid_argument("the decoder needs the working rate");
    return settings;
}
}  // namespace

CwDecoder::CwDecoder(const DecoderSettings& settings)
    : settings_(WithRate(settings)),
      frontEnd_(FrontEndSettings{settings.WorkingRate, settings.IQ, settings.MinPitchHz, settings.MaxPitchHz,
                                 settings.PitchHz, settings.FollowHz})
{
}

std::vector<double> CwDecoder::OtherTones(double apartHz) const
{
    return settings_.PitchHz ? std::vector<double>{} : frontEnd_.OtherTones(apartHz);
}

void CwDecoder::Process(std::span<const std::complex<float>> samples, std::vector<DecodedSign>& out)
{
    // Cut at fixed points of the audio, where the early looks are taken:
    // the signs then do not depend on the size of the blocks given.
    const auto lookEvery = static_cast<std::int64_t>(LookSeconds * settings_.WorkingRate);
    while (!samples.empty()) {
        const auto n = std::min<std::size_t>(samples.size(), static_cast<std::size_t>(lookEvery - taken_ % lookEvery));
        baseband_.clear();
        pitch_.clear();
        blanked_.clear();
        blanker_.Process(samples.first(n), blanked_);
        const std::size_t replaced = frontEnd_.Push(blanked_, baseband_, pitch_);
        history_.Truncate(history_.End() - static_cast<std::int64_t>(replaced));
        history_.Append(baseband_, pitch_);
        taken_ += static_cast<std::int64_t>(n);
        samples = samples.subspan(n);
        status_.Seconds = static_cast<double>(taken_) / settings_.WorkingRate;
        if (!pitch_.empty())
            status_.PitchHz = pitch_.back();
        Step(out, false, taken_ % lookEvery == 0);
    }
}

void CwDecoder::Finish(std::vector<DecodedSign>& out)
{
    baseband_.clear();
    pitch_.clear();
    blanked_.clear();
    blanker_.Flush(blanked_);
    const std::size_t replaced = frontEnd_.Push(blanked_, baseband_, pitch_);
    history_.Truncate(history_.End() - static_cast<std::int64_t>(replaced));
    history_.Append(baseband_, pitch_);
    baseband_.clear();
    pitch_.clear();
    frontEnd_.Flush(baseband_, pitch_);
    history_.Append(baseband_, pitch_);
    Step(out, true, false);
}

void CwDecoder::Step(std::vector<DecodedSign>& out, bool finishing, bool look)
{
    for (;;) {
        const double end = static_cast<double>(history_.End());
        if (pending_) {
            const double fieldStart = FieldStart();
            const double deadline = fieldStart + (FieldSlots(pending_->GapStretch, pending_->DashDots) + 9) * pending_->Slot;
            if (end < deadline && !finishing) {
                if (!look || !TryEarly(out))
                    return;
                continue;
            }
            const MarkerFit fit = *pending_;
            pending_.reset();
            gridRead_.reset();
            const int available = static_cast<int>(std::floor((end - fieldStart) / fit.Slot)) - 1;
            // Runs are read to the deadline, not to wherever the audio
            // taken so far ends: the lengths they gather at depend on the
            // runs read, and a frame must not depend on the blocks the audio
            // came in.
            const int heard = std::min(available, static_cast<int>(std::floor((deadline - fieldStart) / fit.Slot)) - 1);
            FieldsDecode fields = Read(fit, FieldsOf(fit, fit.ByRuns ? heard : available, 0, false), available, 0, heard);
            if (scan_.EarlyUnsure)
                fields = NoSurerThan(std::move(fields), *scan_.EarlyUnsure, fit.Slot);
            EmitFrame(fit, fields, out);
            continue;
        }
        searchFrom_ = std::max(searchFrom_, static_cast<double>(history_.Oldest()));
        // The keying is measured at the fixed points of the audio only (and
        // at its end): what it finds steers the reading, which must not
        // depend on the blocks the audio came in.
        if (look || finishing) {
            ListenForStretch(end);
            if (!text_)
                StartPlainText(end);
            ListenForTurn(end);
        }
        const MarkerSearch search = SearchRange();
        const double markerSlots = heardMarker_ ? heardMarker_->Length : marker_.Length;
        const double lookAhead = (markerSlots + MarkerOverrun + 2.0) * search.MaxSlot;
        double to = searchFrom_ + ChunkSamples;
        if (text_ && searchFrom_ > text_->Start + MaxTextSlots * text_->Slot)
            DecodeText(out, MaxTextSlots, true);
        if (to + lookAhead > end) {
            if (!finishing) {
                if (look)
                    TryEarly(out);
                return;
            }
            // The end of the audio: each dot length is searched as far
            // as its own marker still fits (FindMarker stops there).
            to = end - lookAhead * search.MinSlot / search.MaxSlot;
            if (to <= searchFrom_) {
                if (text_)
                    DecodeText(out, static_cast<int>(std::floor((end - text_->Start) / text_->Slot)) - 1);
                return;
            }
        }
        pending_ = FindMarker(history_, marker_, search, searchFrom_, to);
        if (heardMarker_) {
            // Keying with stretched gaps or other dashes was heard: its
            // marker too, and the one that fits better stands.
            const auto other = FindMarker(history_, *heardMarker_, search, searchFrom_, to);
            if (other && (!pending_ || other->Ratio > pending_->Ratio))
                pending_ = other;
        }
        if (!pending_) {
            // Runs read past the chunk may find a marker the template
            // search has not reached yet: there it is asked first.
            pending_ = MarkerByRuns(searchFrom_, std::min(end, to + lookAhead));
            if (pending_ && pending_->Start >= to) {
                const double at = pending_->Start;
                const double around = 2.0 * pending_->Slot;
                std::optional<MarkerFit> plain = FindMarker(history_, marker_, search, at - around, at + around);
                if (heardMarker_) {
                    const auto other = FindMarker(history_, *heardMarker_, search, at - around, at + around);
                    if (other && (!plain || other->Ratio > plain->Ratio))
                        plain = other;
                }
                if (plain)
                    pending_ = plain;
            }
        }
        scan_ = FieldScan{};
        gridRead_.reset();
        if (!pending_) {
            searchFrom_ = to;
            continue;
        }
        heardSlot_ = pending_->Slot;
        if (pending_->GapStretch != 1.0 || pending_->DashDots != PlainDash)
            HearKeying(pending_->GapStretch, pending_->DashDots);
        // The words before the marker, now that their extent is known: the
        // text after the last frame, or, when none is pending, what was sent
        // since the last decoded audio (the call before the first frame),
        // on the marker's clock.
        if (!text_)
            TextBefore(*pending_);
        if (text_ && (!text_->SpinPeriod || pending_->SpinPeriod > 0.0))
            text_->SpinPeriod = pending_->SpinPeriod * pending_->Slot / text_->Slot;
        if (text_)
            DecodeText(out, std::min(LongestText, static_cast<int>(std::floor((pending_->Start - text_->Start) / text_->Slot)) - 3));
    }
}

void CwDecoder::TextBefore(const MarkerFit& fit)
{
    const double from = std::max(coveredTo_, static_cast<double>(history_.Oldest()));
    const int slots = std::min(LongestText, static_cast<int>(std::floor((fit.Start - from) / fit.Slot)));
    if (slots < MinTextBeforeSlots)
        return;
    const double signal = std::max(fit.Signal, 0.5);
    text_ = TextAfterFrame{fit.Start - slots * fit.Slot, fit.Slot, fit.Noise, signal, SnrDb(signal, fit.Slot),
                           fit.GapStretch, fit.SpinPeriod, fit.DashDots};
}

// The dot lengths to search for a marker: the usual speeds, widened to
// take in the keying last heard. When the range grows, the audio not yet
// given out is searched again at the new speeds: the keying was measured
// on it, a marker in it was missed at the old ones.
MarkerSearch CwDecoder::SearchRange()
{
    MarkerSearch search;
    if (settings_.Wpm) {
        search.MinSlot = search.MaxSlot = 1.2 / *settings_.Wpm * Rate;
        return search;
    }
    search.MinSlot = 1.2 / settings_.MaxWpm * Rate;
    search.MaxSlot = 1.2 / settings_.MinWpm * Rate;
    if (heardSlot_) {
        // The heard clock is known to a few percent; the marker search fits it finely.
        constexpr double Around = 0.1;
        const double fastest = 1.2 / settings_.KeyingMaxWpm * Rate;
        const double slowest = 1.2 / settings_.KeyingMinWpm * Rate;
        search.MinSlot = std::max(std::min(search.MinSlot, *heardSlot_ * (1.0 - Around)), fastest);
        search.MaxSlot = std::min(std::max(search.MaxSlot, *heardSlot_ * (1.0 + Around)), slowest);
    }
    if (searchedMax_ > 0.0 && (search.MinSlot < searchedMin_ || search.MaxSlot > searchedMax_))
        searchFrom_ = std::max({coveredTo_, lastFrameEnd_, static_cast<double>(history_.Oldest())});
    searchedMin_ = search.MinSlot;
    searchedMax_ = search.MaxSlot;
    return search;
}

// Keying where no frame or text is being read, on a clock of its own (a
// station calling CQ, the beacon's words before its first frame): read as
// text between frames is, up to the next marker found.
void CwDecoder::StartPlainText(double end)
{
    if (end < plainLooked_ + PlainLookEvery * Rate)
        return;
    plainLooked_ = end;
    const double from = std::max({coveredTo_, static_cast<double>(history_.Oldest()), end - PlainLookSeconds * Rate});
    const std::optional<KeyingClock> clock = MeasureKeyingFrom(from, end);
    if (!clock)
        return;
    heardLevel_ = KeyingLevel{clock->Slot, clock->Noise, clock->Signal};
    heardSlot_ = clock->Slot;
    HearKeying(clock->GapStretch, clock->DashDots);
    const double signal = std::max(clock->Signal, 0.5);
    text_ = TextAfterFrame{clock->Start, clock->Slot, clock->Noise, signal, SnrDb(signal, clock->Slot),
                           clock->GapStretch >= LeastStretch ? clock->GapStretch : 1.0, std::nullopt};
    text_->Scanned = text_->LastEnd = text_->Start;
    ReadByRunsIfWandering(*clock, from, end);
}

// Keying without a frame whose elements wander far is read run by run: on
// a clock its words would come out as other words, sure. Its runs' levels
// judge its fades, not a turn.
void CwDecoder::ReadByRunsIfWandering(const KeyingClock& clock, double from, double end)
{
    if (!text_ || text_->ByRuns || clock.Signal < WanderingLeastSignal)
        return;
    const KeyedRunsReading runs = ReadKeyedRuns(history_, from, end, clock.Slot, clock.Noise, clock.Signal);
    if (runs.Read && runs.Wander >= WanderingRuns && runs.Fading < FadingRuns) {
        text_->ByRuns = true;
        text_->SpinPeriod = 0.0;
    }
}

// The keying in [from, end), at the speeds keying may have (the one given,
// when given).
std::optional<KeyingClock> CwDecoder::MeasureKeyingFrom(double from, double end) const
{
    const double fastest = 1.2 / (settings_.Wpm ? *settings_.Wpm : settings_.KeyingMaxWpm) * Rate;
    const double slowest = 1.2 / (settings_.Wpm ? *settings_.Wpm : settings_.KeyingMinWpm) * Rate;
    return MeasureKeying(history_, from, end, fastest, slowest);
}

// While no frame is read, the keying heard lately is measured once a
// second for how its gaps are stretched: a beacon keyed with Farnsworth
// gaps is found only with a marker of its own gaps.
void CwDecoder::ListenForStretch(double end)
{
    if (end < stretchLooked_ + PlainLookEvery * Rate ||
        (lastFrameEnd_ > 0.0 && lastFrameEnd_ > end - PlainLookSeconds * Rate))
        return;
    stretchLooked_ = end;
    const double from = std::max(static_cast<double>(history_.Oldest()), end - PlainLookSeconds * Rate);
    const std::optional<KeyingClock> clock = MeasureKeyingFrom(from, end);
    if (!clock || (clock->GapStretch <= 0.0 && clock->DashDots <= 0.0))
        return;
    heardLevel_ = KeyingLevel{clock->Slot, clock->Noise, clock->Signal};
    HearKeying(clock->GapStretch, clock->DashDots);
    // The text being read was measured on fewer gaps, its dot length on
    // spans across the stretched ones or from the other dashes.
    if (text_ && (clock->GapStretch >= LeastStretch || heardDash_ != PlainDash))
        text_->Slot = clock->Slot;
}

// Keying without a frame may come from a tumbling sender, whose nulls cut
// its signs into other signs: its words wait until the keying heard lately
// was read for a turn (once a second), and are then read on the turn found.
// Keying read for TurnLookSlots without one has none.
void CwDecoder::ListenForTurn(double end)
{
    if (!text_ || text_->SpinPeriod || end < turnLooked_ + PlainLookEvery * Rate)
        return;
    turnLooked_ = end;
    const double from = std::max(static_cast<double>(history_.Oldest()), end - PlainLookSeconds * Rate);
    const std::optional<KeyingClock> clock = MeasureKeyingFrom(from, end);
    if (!clock)
        return;
    heardLevel_ = KeyingLevel{clock->Slot, clock->Noise, clock->Signal};
    ReadByRunsIfWandering(*clock, from, end);
    if (text_->ByRuns)
        return;
    const int slots = std::min(LongestText, static_cast<int>(std::floor((end - clock->Start) / clock->Slot)) - 1);
    const double stretch = clock->GapStretch >= LeastStretch ? clock->GapStretch : 1.0;
    const FreeText reading = DecodeFreeText(history_, clock->Start, clock->Slot, clock->Noise,
                                            std::max(clock->Signal, 0.5), slots, 0, stretch, std::nullopt);
    if (reading.SpinPeriod > 0.0)
        text_->SpinPeriod = reading.SpinPeriod * clock->Slot / text_->Slot;
    else if (slots >= TurnLookSlots)
        text_->SpinPeriod = 0.0;
}

// Keying with stretched gaps or other dashes heard (or a marker fitted
// with them): the marker search takes them too, from the audio not given
// out yet. Keying with plain gaps and dashes ends it. A stretch or dash of
// 0 was not heard: the one heard before stands. Text is read on the
// dashes a marker fitted, never on those of keying alone: fades cut
// dashes short as a sender's keyer may.
void CwDecoder::HearKeying(double stretch, double dash)
{
    if (stretch > 0.0)
        heardStretch_ = stretch >= LeastStretch ? stretch : 1.0;
    if (dash > 0.0)
        heardDash_ = dash;
    if (text_)
        text_->GapStretch = heardStretch_;
    if (heardStretch_ == 1.0 && heardDash_ == PlainDash) {
        heardMarker_.reset();
        return;
    }
    if (heardMarker_ && std::abs(heardStretch_ / heardMarker_->GapStretch - 1.0) < 0.03 &&
        std::abs(heardDash_ / heardMarker_->DashDots - 1.0) < 0.03)
        return;
    heardMarker_.emplace(heardStretch_, heardDash_);
    if (!pending_)
        searchFrom_ = std::max({coveredTo_, lastFrameEnd_, static_cast<double>(history_.Oldest())});
}

double CwDecoder::SnrDb(double signal, double slot)
{
    return 10.0 * std::log10(std::max(signal, 1e-6) / (SnrBandwidthHz * slot / Rate));
}

// A look at the newest audio, the front end's look-ahead included (mixed
// with the predicted pitch, dropped again after the look): gives out the
// pending frame if it is complete, and the words after a frame as each is
// complete. True when the frame was given out.
bool CwDecoder::TryEarly(std::vector<DecodedSign>& out)
{
    const auto end = history_.End();
    // The preview is less than a second long: a frame is not looked at
    // before its shortest possible length is nearly in, nor before all but
    // one of the word gaps it needs were seen without it.
    bool frameLook = false;
    if (pending_) {
        ScanFields(scan_, SlotsIn());
        frameLook = !scan_.EarlyUnsure &&
                    static_cast<double>(end) + Rate >= FieldStart() + MinFrameSlots(*pending_) * pending_->Slot &&
                    scan_.Gaps + 1 >= FieldCount - 2;
    }
    if (!frameLook && !(text_ && !text_->Held))
        return false;
    preview_.clear();
    previewPitch_.clear();
    frontEnd_.Preview(preview_, previewPitch_);
    history_.Append(preview_, previewPitch_);
    if (text_ && !text_->Held)
        EarlyText(out, static_cast<double>(end));
    const bool frame = frameLook && EarlyFrame(out, static_cast<double>(end));
    history_.Truncate(end);
    return frame;
}

// Whether the `slots` slots before `to` all look key-up.
bool CwDecoder::Quiet(double to, int slots, double slot, double noise, double signal) const
{
    for (int j = 0; j < slots; ++j)
        if (history_.Energy(to - j * slot, slot) / noise > 1.0 + 0.5 * signal)
            return false;
    return true;
}

double CwDecoder::FieldStart() const
{
    return pending_->Start + pending_->Length * pending_->Slot;
}

int CwDecoder::SlotsIn() const
{
    return static_cast<int>(std::floor((static_cast<double>(history_.End()) - FieldStart()) / pending_->Slot)) - 1;
}

// The pending frame's slots, key-down or key-up, as they come in: a frame
// can only be complete after its eleventh word gap (two may be missed in
// noise or a fade), in the quiet after its last sign.
void CwDecoder::ScanFields(FieldScan& scan, int slots) const
{
    const MarkerFit& fit = *pending_;
    for (; scan.Slot < slots; ++scan.Slot) {
        const double e = history_.Energy(FieldStart() + (scan.Slot + 1) * fit.Slot, fit.Slot) / fit.Noise;
        if (e > 1.0 + 0.3 * fit.Signal)
            scan.Run = 0;
        else if (++scan.Run == FrameQuietSlots(fit))
            ++scan.Gaps;
    }
}

bool CwDecoder::EarlyFrame(std::vector<DecodedSign>& out, double heardTo)
{
    const MarkerFit fit = *pending_;
    // Runs are cut on the level alone: the preview's, mixed with a pitch
    // only predicted, could end a sign early and pass for the quiet after
    // the frame. Fields read so are read on the audio heard only.
    const int heard = static_cast<int>(std::floor((heardTo - FieldStart()) / fit.Slot)) - 1;
    const int seen = fit.ByRuns ? heard : SlotsIn();
    FieldScan scan = scan_;  // the preview's slots are not kept
    ScanFields(scan, seen);
    // Tried early in each quiet run, not all along a long one: in its first
    // slots, and while the frame, read on its clock, waits for its runs
    // (read without the preview) to reach as far.
    const int quiet = FrameQuietSlots(fit);
    const int tries = 4 + (gridRead_ ? std::max(0, SlotsIn() - heard) : 0);
    if (seen < MinFrameSlots(fit) || scan.Run < quiet || scan.Run >= quiet + tries || scan.Gaps < FieldCount - 2 ||
        seen <= scan_.Tried)
        return false;
    scan_.Tried = seen;
    FieldsDecode grid;
    if (gridRead_) {
        grid = *gridRead_;
    } else {
        grid = FieldsOf(fit, seen, quiet, false);
        if (!grid.Complete)
            return false;
        if (!fit.ByRuns)
            grid = OnGrid(fit, std::move(grid), seen, quiet);
        if (!grid.Complete)
            return false;
    }
    const FieldsDecode fields = fit.ByRuns ? grid : WithRuns(fit, grid, seen, quiet, heard);
    gridRead_.reset();
    if (!fields.Complete) {
        gridRead_ = grid;
        return false;
    }
    // Only a frame shown whole goes out early. Where some of it is unsure
    // (a fade), how many digits the unsure stretch holds is not known
    // either, and quiet inside the frame (a word gap, the fade itself) can
    // pass for its end: a reading that squeezes the frame into the audio
    // heard so far places the fields after the stretch a field or two
    // early, and sure. Such a frame waits for its longest length to be in,
    // without more early looks (each would read it again).
    const std::vector<bool> shown = Shown(AnchoredAtEnd(fields));
    if (std::find(shown.begin(), shown.end(), false) != shown.end()) {
        scan_.EarlyUnsure = fields;
        return false;
    }
    pending_.reset();
    EmitFrame(fit, fields, out);
    return true;
}

// Gives out the words after the last frame that are complete (a word gap
// seen after them), up to the first one that is unsure or could belong to
// the next marker: those wait until the next marker is found.
void CwDecoder::EarlyText(std::vector<DecodedSign>& out, double heardTo)
{
    TextAfterFrame& text = *text_;
    if (!text.SpinPeriod)
        return;
    // Text read by runs leaves out the preview, as fields read so do.
    const double to = text.ByRuns ? heardTo : static_cast<double>(history_.End());
    const int seen = std::min(MaxTextSlots, static_cast<int>(std::floor((to - text.Start) / text.Slot)) - 1);
    const double seenEnd = text.Start + seen * text.Slot;
    const int wordQuiet = static_cast<int>(std::lround(WordQuietDots * text.GapStretch));
    if (seen < wordQuiet + 1)
        return;
    // Only when something was keyed since the last look, and has stopped.
    for (; text.Scanned + text.Slot <= seenEnd - wordQuiet * text.Slot; text.Scanned += text.Slot)
        if (!text.Heard && history_.Energy(std::max(text.Scanned, text.Start) + text.Slot, text.Slot) / text.Noise >
                               1.0 + 0.5 * text.Signal)
            text.Heard = true;
    if (!text.Heard || !Quiet(seenEnd, wordQuiet, text.Slot, text.Noise, text.Signal))
        return;
    const std::vector<TextSign> signs =
        ReadText(text, seen, LongestSignSlots + static_cast<int>(std::ceil(7.0 * text.GapStretch)), true).Signs;
    // Whole words: a letter whose next is a word gap away, seen that far.
    std::size_t take = 0;
    std::size_t wordStart = 0;
    bool waiting = false;  // a word not complete yet: look again without a new key-down
    for (std::size_t i = 0; i < signs.size(); ++i) {
        if (signs[i].Letter == 0) {
            wordStart = i + 1;
            continue;
        }
        const bool last = i + 1 == signs.size() || signs[i + 1].Letter == 0;
        if (!last)
            continue;
        if (signs[i].End + wordQuiet * text.Slot > seenEnd + 1e-9) {
            waiting = true;
            break;
        }
        std::string word;
        bool sure = true;
        for (std::size_t w = wordStart; w <= i; ++w) {
            word += signs[w].Letter;
            sure = sure && signs[w].Confidence >= settings_.ConfidenceBar;
        }
        if (!sure || MarkerWord(word)) {
            text.Held = true;
            break;
        }
        take = i + 1;
    }
    text.Heard = waiting;
    if (take == 0)
        return;
    if (text.Written)
        Emit(out, " ", text.LastEnd, signs.front().Start, text.Slot, text.SnrDb, 1.0);
    for (std::size_t i = 0; i < take; ++i) {
        if (!signs[i].Letter)
            Emit(out, " ", signs[i].Start, signs[i].End, text.Slot, text.SnrDb, 1.0);
        else
            Emit(out, std::string(1, signs[i].Letter), signs[i].Start, signs[i].End, text.Slot, text.SnrDb,
                 signs[i].Confidence);
    }
    text.Written = true;
    // The rest starts after the word gap that follows.
    text.LastEnd = signs[take - 1].End;
    text.Start = text.LastEnd + 7.0 * text.GapStretch * text.Slot;
    text.Scanned = text.Start;
}

void CwDecoder::Emit(std::vector<DecodedSign>& out, std::string text, double start, double end, double slot,
                     double snrDb, double confidence)
{
    DecodedSign sign;
    sign.Text = std::move(text);
    // The decimator's delay and the click blanker's.
    const double delay = FilterDelay + static_cast<double>(ClickBlanker::Reach) * Rate / settings_.WorkingRate;
    sign.StartSeconds = std::max(0.0, (start - delay) / Rate);
    sign.EndSeconds = std::max(0.0, (end - delay) / Rate);
    sign.PitchHz = history_.PitchAt(0.5 * (start + end));
    sign.Wpm = 1.2 * Rate / slot;
    sign.SnrDb = snrDb;
    sign.Confidence = confidence;
    out.push_back(std::move(sign));
}

FieldsDecode CwDecoder::FieldsOf(const MarkerFit& fit, int slots, int quietAfter, bool elastic) const
{
    if (fit.ByRuns)
        return FieldsByRuns(fit, slots, quietAfter);
    const double slot = fit.Slot;
    const double fieldStart = fit.Start + fit.Length * slot;
    return DecodeFields(history_, fieldStart, slot, fit.Noise, fit.Signal, slots, quietAfter, fit.GapStretch,
                        fit.SpinPeriod, fit.DashDots, elastic, &trellis_);
}

// The fields as read on the frame's clock (`rigid`, complete), steadied;
// when that leaves digits unsure on a strong signal, where noise would not
// make them so, the keying's elements may wander from their places: the
// fields are read again with each element free to drift, and the reading
// with fewer unsure digits stands. Asked whether the frame is complete
// (`quietAfter`), and the second reading says it is not yet: neither is
// (an incomplete result).
FieldsDecode CwDecoder::OnGrid(const MarkerFit& fit, FieldsDecode rigid, int slots, int quietAfter) const
{
    rigid = Steadied(fit, std::move(rigid), slots, false);
    if (!rigid.Complete || Unsure(rigid) == 0 || fit.Signal < ElasticLeastSignal)
        return rigid;
    FieldsDecode bent = FieldsOf(fit, slots, quietAfter, true);
    if (!bent.Complete)
        return quietAfter > 0 ? FieldsDecode{} : rigid;
    bent = Steadied(fit, std::move(bent), slots, true);
    return Unsure(bent) < Unsure(rigid) ? bent : rigid;
}

// A digit read and sure enough to be shown.
bool CwDecoder::Sure(const FieldDigit& digit) const
{
    return digit.Letter != '?' && digit.Confidence >= settings_.ConfidenceBar;
}

std::ptrdiff_t CwDecoder::Unsure(const FieldsDecode& fields) const
{
    return std::count_if(fields.Digits.begin(), fields.Digits.end(), [&](const FieldDigit& d) { return !Sure(d); });
}

// The fields of a frame: read on its clock (a marker the template found),
// and where that leaves digits unsure on keying well over the noise, run
// by run as well. A digit sure in one reading and unsure in the other, at
// the same place, is taken from the first; one that the two read sure and
// differently is unsure. A frame whose marker was found by runs is read so
// only: its keying does not fit the clock. Runs are read on the `heard`
// slots only, without the preview of an early look (see EarlyFrame).
// Not under a sender's spin: a null swallows elements, and what it leaves
// of a letter can be another letter with a long gap after it ("5" as "E"
// when its last four dots lie in the null), which runs cannot tell.
FieldsDecode CwDecoder::Read(const MarkerFit& fit, FieldsDecode rigid, int slots, int quietAfter, int heard) const
{
    if (fit.ByRuns)
        return rigid;
    return WithRuns(fit, OnGrid(fit, std::move(rigid), slots, quietAfter), slots, quietAfter, heard);
}

FieldsDecode CwDecoder::WithRuns(const MarkerFit& fit, FieldsDecode grid, int slots, int quietAfter, int heard) const
{
    const double signal = std::max(fit.Signal, heardLevel_ ? heardLevel_->Signal * fit.Slot / heardLevel_->Slot : 0.0);
    if (!grid.Complete || Unsure(grid) == 0 || signal < RunsLeastSignal || fit.SpinPeriod > 0.0)
        return grid;
    const FieldsDecode runs = FieldsByRuns(fit, heard, quietAfter);
    if (!runs.Complete)
        // At an early look the runs may not have reached the frame's end
        // yet (they leave out the preview): the frame waits for them.
        return quietAfter > 0 && heard < slots ? FieldsDecode{} : grid;
    // Runs sure of every digit stand whole where every digit the grid is
    // sure of is the same letter at the same place: the grid lost the
    // fields' places after a stretch it misread (a sign read as two), and
    // its digits after that are unsure.
    const auto agrees = [&](std::size_t g) {
        const FieldDigit& a = grid.Digits[g];
        const FieldDigit& b = runs.Digits[g];
        return !Sure(a) || (a.Letter == b.Letter && std::abs(a.Start - b.Start) < RunsPlaceDots * fit.Slot);
    };
    bool whole = Unsure(runs) == 0;
    for (std::size_t g = 0; whole && g < grid.Digits.size(); ++g)
        whole = agrees(g);
    if (whole)
        return runs;
    for (std::size_t g = 0; g < grid.Digits.size(); ++g) {
        FieldDigit& a = grid.Digits[g];
        const FieldDigit& b = runs.Digits[g];
        const bool aSure = Sure(a);
        const bool bSure = Sure(b);
        if (aSure && bSure && a.Letter != b.Letter)
            a.Confidence = 0.0;
        else if (!aSure && bSure && std::abs(a.Start - b.Start) < RunsPlaceDots * fit.Slot)
            a = b;
    }
    return grid;
}

// The reading must not hang on the exact clock: the fields are read again
// with it a quarter of a dot earlier and later. On keying that fits the
// model every sure digit reads the same (the trellis's timing offsets take
// up the shift); where the keying bends away from it (long dashes,
// stretched gaps, jitter), a reading that fits by luck, fields slipped a
// place and filled with "E", does not survive it. Then, or when a digit's
// slots hold what its reading does not explain, where each field lies is
// not known either (one field read as "EE" moves every later one a place):
// no digit of the frame is sure, and no field of it is shown with a value.
FieldsDecode CwDecoder::Steadied(const MarkerFit& fit, FieldsDecode fields, int slots, bool elastic) const
{
    if (!fields.Complete)
        return fields;
    bool steady = !fields.Misfit;
    for (const double shift : {-ClockShift, ClockShift}) {
        MarkerFit moved = fit;
        moved.Start += shift * fit.Slot;
        const FieldsDecode again = FieldsOf(moved, slots - (shift > 0 ? 1 : 0), 0, elastic);
        // Digits not sure anyway may come out otherwise; a sure one may not.
        for (std::size_t g = 0; g < fields.Digits.size() && steady; ++g)
            steady = again.Complete && (again.Digits[g].Letter == fields.Digits[g].Letter ||
                                        fields.Digits[g].Confidence < settings_.ConfidenceBar);
    }
    if (!steady)
        for (FieldDigit& d : fields.Digits) {
            d.Confidence *= UnsteadyRight;
            d.Shared *= UnsteadyRight;
        }
    return fields;
}

// The fields after a stretch the reading is not sure of (a null, a burst)
// are placed from the frame's end: its last sign, then the quiet or the
// words after it. When the last field reads "DE", that end is no anchor:
// it may be the next marker's "DE" keyed straight after the frame, read
// as a field because one was lost in the stretch, every later field then
// one place early. Those fields are then not sure either.
FieldsDecode CwDecoder::AnchoredAtEnd(FieldsDecode fields) const
{
    const std::size_t n = fields.Digits.size();
    if (n < 2 || fields.Digits[n - 2].Letter != 'D' || fields.Digits[n - 1].Letter != 'E')
        return fields;
    std::size_t g = 0;
    while (g < n && Sure(fields.Digits[g]))
        ++g;
    for (; g < n; ++g) {
        fields.Digits[g].Confidence *= UnanchoredRight;
        fields.Digits[g].Shared *= UnanchoredRight;
    }
    return fields;
}

// A marker the template missed, read from the keying's runs in [from, to)
// (as far as the template search looked): its last two words "QX0TLM
// QIRE", every letter and gap of them sure, in audio not given out yet.
// Only on keying well over the noise whose level is known (a frame's or
// keying's before).
std::optional<MarkerFit> CwDecoder::MarkerByRuns(double from, double to) const
{
    if (!heardLevel_ || heardLevel_->Signal < RunsLeastSignal)
        return std::nullopt;
    const KeyingLevel level = *heardLevel_;
    const double slot = level.Slot;
    const double begin = std::max(from - 2.0 * 7.0 * heardStretch_ * slot, static_cast<double>(history_.Oldest()));
    const KeyedRunsReading reading = ReadKeyedRuns(history_, begin, to, slot, level.Noise, level.Signal);
    if (!reading.Read)
        return std::nullopt;
    // The words, each as the range of its letters.
    struct Word {
        std::string Text;
        std::size_t First, Last;
        bool Sure;
    };
    std::vector<Word> words;
    for (std::size_t i = 0; i < reading.Signs.size(); ++i) {
        const KeyedSign& sign = reading.Signs[i];
        if (!sign.Letter)
            continue;
        const bool sure = sign.Confidence >= settings_.ConfidenceBar && sign.GapAfter >= settings_.ConfidenceBar;
        if (words.empty() || (i > 0 && !reading.Signs[i - 1].Letter))
            words.push_back({"", i, i, true});
        words.back().Text += sign.Letter;
        words.back().Last = i;
        words.back().Sure = words.back().Sure && sure;
    }
    const double dot = reading.Dot;
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
        if (words[w].Text != "QX0TLM" || words[w + 1].Text != "QIRE" || !words[w].Sure || !words[w + 1].Sure)
            continue;
        const double stretch = reading.GapStretch >= LeastStretch ? reading.GapStretch : 1.0;
        // "DE " before the call: 8 dots keyed, a letter and a word gap.
        const bool de = w > 0 && words[w - 1].Text == "DE" && words[w - 1].Sure;
        const double start = de ? reading.Signs[words[w - 1].First].Start
                                : reading.Signs[words[w].First].Start - (8.0 + 10.0 * stretch) * dot;
        // Not in audio given out already (as text, say).
        if (start < (text_ ? text_->Start : coveredTo_) - 3.0 * dot)
            continue;
        MarkerFit fit;
        fit.ByRuns = true;
        fit.Start = start;
        fit.Slot = dot;
        // Both are per slot: the noise's energy grows with it, the key-down's over it likewise.
        fit.Noise = level.Noise * dot / slot;
        fit.Signal = level.Signal * reading.Level * dot / slot;
        fit.Ratio = 1.0 + fit.Signal;
        fit.GapStretch = stretch;
        fit.DashDots = DashOrPlain(std::clamp(reading.DashDots, ShortestDash, LongestDash));
        // The fields start a word gap after the marker's last key-down.
        fit.Length = (reading.Signs[words[w + 1].Last].End + 7.0 * fit.GapStretch * dot - start) / dot;
        return fit;
    }
    return std::nullopt;
}

// The fields after a marker found by runs, read so: eleven words of two
// hexadecimal letters. Where a word is not two letters, or a gap is not
// told for sure, where the later fields lie is not known: none of them is
// sure. Asked whether the frame is complete (`quietAfter`), it is once
// eleven words were read and that many key-up slots after the last.
FieldsDecode CwDecoder::FieldsByRuns(const MarkerFit& fit, int slots, int quietAfter) const
{
    FieldsDecode fields;
    const double fieldStart = fit.Start + fit.Length * fit.Slot;
    const double seen = fieldStart + slots * fit.Slot;
    // From within the marker's last key-down: the word gap after it is read whole.
    const KeyedRunsReading reading = ReadKeyedRuns(history_, fieldStart - (7.0 * fit.GapStretch + 1.5) * fit.Slot,
                                                   seen, fit.Slot, fit.Noise, fit.Signal);
    if (!reading.Read)
        return fields;
    // The letters, and whether the reading ends a word after each.
    std::vector<const KeyedSign*> letters;
    std::vector<bool> endsWord;
    for (std::size_t i = 0; i < reading.Signs.size(); ++i) {
        const KeyedSign& sign = reading.Signs[i];
        // A letter of the marker, where the template placed the fields late.
        if (!sign.Letter || sign.Start < fieldStart - 3.0 * fit.Slot)
            continue;
        letters.push_back(&sign);
        endsWord.push_back(i + 1 == reading.Signs.size() || !reading.Signs[i + 1].Letter);
    }
    // Where the reading is unsure whether a gap ends a word, or a hand
    // keyed a word gap short, the fields' format decides: two letters a
    // field. The letters between sure word ends are cut into twos when
    // every gap inside a two may be a letter gap (the reading does not end
    // a word there for sure, which it cannot inside) and every gap between
    // twos may end a word: the reading ends one there, is unsure of it, or
    // the gap is longer than every gap inside the twos. Their gaps are then
    // placed. Otherwise they stay words as read, and an unsure gap leaves
    // the later fields unplaced.
    // Whether the reading is sure whether a word ends after letter i.
    const auto sureEnd = [&](std::size_t i) { return letters[i]->WordAfter >= settings_.ConfidenceBar; };
    const auto gapAfter = [&](std::size_t i) { return letters[i + 1]->Start - letters[i]->End; };
    std::vector<std::vector<std::size_t>> words;  // each word's letters
    std::vector<bool> placedByFormat(letters.size(), false);
    for (std::size_t from = 0; from < letters.size() && words.size() <= FieldCount;) {
        std::size_t to = from;
        while (to + 1 < letters.size() && !(endsWord[to] && sureEnd(to)))
            ++to;
        ++to;  // [from, to): between sure word ends
        double inside = 0.0;  // the longest gap inside the twos
        for (std::size_t i = from; i + 1 < to; i += 2)
            inside = std::max(inside, gapAfter(i));
        bool cut = (to - from) % 2 == 0;
        for (std::size_t i = from + 1; cut && i + 1 < to; i += 2)
            cut = endsWord[i] || !sureEnd(i) || gapAfter(i) > inside;
        for (std::size_t i = from; i < to; ++i) {
            if (i == from || (cut ? (i - from) % 2 == 0 : endsWord[i - 1]))
                words.emplace_back();
            words.back().push_back(i);
            placedByFormat[i] = cut;
        }
        from = to;
    }
    if (words.size() > FieldCount)
        words.resize(FieldCount);
    if (words.empty() || (words.size() < FieldCount && quietAfter > 0))
        return fields;
    const KeyedSign& last = *letters[words.back().back()];
    // Complete: nothing keyed after the eleventh field, for the quiet asked.
    if (quietAfter > 0 && (words.back().size() != 2 || reading.KeyedTo > last.End + 0.5 * fit.Slot ||
                           last.End + quietAfter * fit.Slot > seen))
        return fields;
    bool placed = true;
    for (std::size_t f = 0; f < FieldCount; ++f) {
        const bool two = f < words.size() && words[f].size() == 2;
        placed = placed && two;
        for (std::size_t d = 0; d < 2; ++d) {
            FieldDigit digit;
            if (two) {
                const std::size_t i = words[f][d];
                const KeyedSign& sign = *letters[i];
                placed = placed && (sureEnd(i) || placedByFormat[i]);
                digit.Start = sign.Start;
                digit.End = sign.End;
                digit.Letter = std::isxdigit(static_cast<unsigned char>(sign.Letter)) ? sign.Letter : '?';
                // As sure as the letter gap between the field's two letters, too.
                const double between = letters[words[f][0]]->GapAfter;
                digit.Confidence = placed && digit.Letter != '?' ? sign.Confidence * between : 0.0;
            } else {
                digit.Start = digit.End = fields.Digits.empty() ? fieldStart : fields.Digits.back().End;
            }
            fields.Digits.push_back(digit);
        }
    }
    fields.Complete = true;
    fields.End = last.End + 7.0 * fit.GapStretch * fit.Slot;
    fields.Signal = fit.Signal;
    fields.Slot = fit.Slot;
    return fields;
}

// A frame that waited after an early reading it was not sure of: the audio
// after the frame tells where its fields lie, not what a digit read at the
// same place (within a dot) as the same letter is. Such a digit is no surer
// than the early reading was.
FieldsDecode CwDecoder::NoSurerThan(FieldsDecode fields, const FieldsDecode& early, double slot) const
{
    for (FieldDigit& d : fields.Digits)
        for (const FieldDigit& e : early.Digits)
            if (e.Letter == d.Letter && std::abs(e.Start - d.Start) < slot && e.Confidence < d.Confidence) {
                d.Confidence = e.Confidence;
                d.Shared = e.Shared;
            }
    return fields;
}

// Which digits are shown: each sure enough, and all shown together too
// (the least sure left out until they are).
std::vector<bool> CwDecoder::Shown(const FieldsDecode& fields) const
{
    std::vector<bool> shown(fields.Digits.size());
    std::vector<std::size_t> order(fields.Digits.size());
    double together = 1.0;
    for (std::size_t g = 0; g < fields.Digits.size(); ++g) {
        shown[g] = Sure(fields.Digits[g]);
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
    return shown;
}

void CwDecoder::EmitFrame(const MarkerFit& fit, const FieldsDecode& decoded, std::vector<DecodedSign>& out)
{
    const FieldsDecode fields = AnchoredAtEnd(decoded);
    const double slot = fit.Slot;
    const double fieldStart = fit.Start + fit.Length * slot;
    const double signal = fields.Complete ? fields.Signal : fit.Signal;
    const double snrDb = SnrDb(signal, slot);
    status_.Wpm = 1.2 * Rate / slot;
    status_.SnrDb = snrDb;
    const std::size_t first = out.size();

    // The marker, sign by sign, on the fitted clock.
    double at = fit.Start;
    double lastEnd = at;
    for (char c : MarkerText) {
        if (c == ' ') {
            at += 4.0 * fit.GapStretch * slot;  // a word gap is four letter-gap dots longer
            continue;
        }
        if (at > fit.Start + 1e-9 && at - lastEnd > 5.0 * fit.GapStretch * slot)
            Emit(out, " ", lastEnd, at, slot, snrDb, 1.0);
        const double length = static_cast<double>(SlotsOf(CodeOf(c)).size());
        Emit(out, std::string(1, c), at, at + length * slot, slot, snrDb, 1.0);
        lastEnd = at + length * slot;
        at = lastEnd + 3.0 * fit.GapStretch * slot;
    }
    const std::vector<bool> shown = Shown(fields);
    for (std::size_t g = 0; g < fields.Digits.size(); ++g) {
        const FieldDigit& d = fields.Digits[g];
        if (g % 2 == 0)
            Emit(out, " ", lastEnd, d.Start, slot, snrDb, 1.0);
        const bool sure = shown[g];
        Emit(out, sure ? std::string(1, d.Letter) : std::string("?"), d.Start, d.End, slot, snrDb, d.Confidence);
        out.back().Likely = d.Letter;
        out.back().Shared = d.Shared;
        lastEnd = d.End;
    }
    Emit(out, "\n", lastEnd, lastEnd, slot, snrDb, 1.0);
    for (std::size_t i = first; i < out.size(); ++i)
        out[i].InFrame = true;

    int sure = 0;
    for (const FieldDigit& d : fields.Digits)
        sure += Sure(d) ? 1 : 0;
    // A frame mostly unsure may have been a false start: look again from
    // its fields on, so that a real marker inside them is not skipped.
    const bool believable = fields.Complete && 2 * sure >= FieldDigits;
    lastFrameEnd_ = believable ? fields.End : fieldStart;
    coveredTo_ = std::max(coveredTo_, fields.Complete ? fields.End : fieldStart);
    if (believable)
        heardLevel_ = KeyingLevel{fields.Slot, fit.Noise, std::max(fields.Signal, 0.5)};
    if (believable)
        text_ = TextAfterFrame{fields.End,         fields.Slot,    fit.Noise,     std::max(fields.Signal, 0.5),
                               snrDb,              fit.GapStretch, fit.SpinPeriod, fit.DashDots, fit.ByRuns};
    if (text_)
        text_->Scanned = text_->LastEnd = text_->Start;
    searchFrom_ = std::max(searchFrom_, lastFrameEnd_ - 2.0 * slot);
}

// The text's `slots` slots: on the trellis of the frame's clock, or run by
// run after a frame read so (keying too irregular for the clock).
// `mayRunOn`: the text may go on past them (its end is not known yet). A letter
// read by runs is as sure as its elements and the gaps on both sides of it.
FreeText CwDecoder::ReadText(const TextAfterFrame& text, int slots, int unseen, bool mayRunOn) const
{
    if (!text.ByRuns)
        return DecodeFreeText(history_, text.Start, text.Slot, text.Noise, text.Signal, slots, unseen,
                              text.GapStretch, text.SpinPeriod, text.DashDots);
    FreeText reading;
    // From a word gap before the text's start: the first letter is read whole.
    const double from =
        std::max(text.Start - (7.0 * text.GapStretch + 2.0) * text.Slot, static_cast<double>(history_.Oldest()));
    // A text whose end is known (the marker after it) ends a few slots
    // before that: read on to them, so that its last letter's gap is heard.
    const double end = text.Start + slots * text.Slot;
    const double to = std::min(end + (mayRunOn ? 0.0 : 3.0) * text.Slot, static_cast<double>(history_.End()));
    const KeyedRunsReading runs = ReadKeyedRuns(history_, from, to, text.Slot, text.Noise, text.Signal);
    double before = 1.0;  // the gap before the next letter was told right
    for (const KeyedSign& sign : runs.Signs) {
        const bool inText = sign.Start >= text.Start - 3.0 * text.Slot && sign.Start < end;
        if (!sign.Letter) {
            if (inText && !reading.Signs.empty() && reading.Signs.back().Letter)
                reading.Signs.push_back({0, sign.Confidence, sign.Start, sign.End});
            continue;
        }
        if (inText)
            reading.Signs.push_back({sign.Letter, sign.Confidence * before * sign.GapAfter, sign.Start, sign.End});
        before = sign.GapAfter;
    }
    // Where the text may run on past the stretch read, only words a word
    // gap was heard after (and that gap): a letter at the end may be cut off
    // from the rest of its word.
    while (mayRunOn && !reading.Signs.empty() && reading.Signs.back().Letter)
        reading.Signs.pop_back();
    return reading;
}

void CwDecoder::DecodeText(std::vector<DecodedSign>& out, int slots, bool wholeWordsOnly)
{
    const TextAfterFrame text = *text_;
    text_.reset();
    coveredTo_ = std::max(coveredTo_, text.Start + std::max(slots, 0) * text.Slot);
    const FreeText reading = ReadText(text, slots, 0, wholeWordsOnly);
    std::vector<TextSign> signs = reading.Signs;
    // With its end not known yet, the text is given out up to its last word
    // seen whole (a word gap after it): the rest may run on past the window,
    // and is decoded with what follows.
    bool runsOn = false;
    if (wholeWordsOnly) {
        const double windowEnd = text.Start + slots * text.Slot;
        std::size_t take = 0;
        for (std::size_t i = 0; i < signs.size(); ++i)
            if (signs[i].Letter && (i + 1 == signs.size() || signs[i + 1].Letter == 0) &&
                signs[i].End + WordQuietDots * text.GapStretch * text.Slot <= windowEnd + 1e-9)
                take = i + 1;
        runsOn = take > 0 && take < signs.size();
        if (runsOn)
            signs.resize(take);
    }
    // A word gap last (text read by runs ends on one) is no word.
    while (!runsOn && !signs.empty() && !signs.back().Letter)
        signs.pop_back();
    HideFrameMarkers(signs);
    // A squelch on the decoder's own confidence: text mostly unsure is noise.
    int letters = 0, sure = 0;
    for (const TextSign& s : signs)
        if (s.Letter) {
            ++letters;
            sure += s.Confidence >= settings_.ConfidenceBar ? 1 : 0;
        }
    if (letters == 0 || 2 * sure <= letters) {
        if (text.Written)
            Emit(out, "\n", text.LastEnd, text.LastEnd, text.Slot, text.SnrDb, 1.0);
        return;
    }
    if (text.Written)
        Emit(out, " ", text.LastEnd, signs.front().Start, text.Slot, text.SnrDb, 1.0);
    for (const TextSign& s : signs) {
        if (!s.Letter)
            Emit(out, " ", s.Start, s.End, text.Slot, text.SnrDb, 1.0);
        else
            Emit(out, s.Confidence >= settings_.ConfidenceBar ? std::string(1, s.Letter) : std::string("?"), s.Start,
                 s.End, text.Slot, text.SnrDb, s.Confidence);
    }
    if (!runsOn) {
        Emit(out, "\n", signs.back().End, signs.back().End, text.Slot, text.SnrDb, 1.0);
        return;
    }
    TextAfterFrame rest = text;
    if (reading.SpinPeriod > 0.0)
        rest.SpinPeriod = reading.SpinPeriod;
    rest.Written = true;
    rest.Held = rest.Heard = false;
    rest.LastEnd = signs.back().End;
    rest.Start = rest.Scanned = rest.LastEnd + 7.0 * text.GapStretch * text.Slot;
    text_ = rest;
}

}  // namespace qire::morse
