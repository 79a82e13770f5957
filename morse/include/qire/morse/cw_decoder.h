// The streaming beacon decoder: working-rate samples in, decoded signs out,
// each with its time in the recording, pitch, speed and SNR. Feed blocks of
// any size with Process, call Finish at the end. Memory is bounded (a ring
// of a few minutes of baseband).
//
// Delay: a frame's signs come out once about six dot lengths of audio
// after its last field are in, and each word after it ("HI HI") once about
// six dot lengths after that word, give or take the 0.1 s steps in which
// the newest audio is looked at: 0.35-0.45 s at 22 WPM, 0.75 s at 10 WPM
// (measured in the tests). The tone tracker's half second of look-ahead
// is bridged by a preview mixed with the predicted pitch. A frame too weak
// to tell where it ends comes out when the longest frame could have ended
// (about 30 s after its marker at 22 WPM); words between frames that could
// be the start of the next marker ("DE") or are unsure wait for it, and so
// does the end of their line ("\n").
//
// A frame is found by its marker ("DE QX0TLM QIRE"), which also gives the
// speed and the slot timing; its eleven fields are then decoded together,
// restricted to hexadecimal signs, and a sign whose confidence is below the
// bar comes out as "?". The text between frames ("HI HI", "DIGI ON") is
// decoded over the whole alphabet on the frame's clock and written on its
// own line, or not at all when it is not sure. Keying without a marker is
// read the same way on a clock measured from it (`MeasureKeying`), when it
// is well above the noise: noise gives no text. Text never makes a frame.
#pragma once

#include "qire/morse/beacon_marker.h"
#include "qire/morse/click_blanker.h"
#include "qire/morse/decoded_sign.h"
#include "qire/morse/baseband_ring.h"
#include "qire/morse/frame_trellis.h"
#include "qire/morse/free_text.h"
#include "qire/morse/keying_clock.h"
#include "qire/morse/tone_front_end.h"

#include <complex>
#include <optional>
#include <span>
#include <vector>

namespace qire::morse {

struct DecoderSettings {
    // Samples per second handed to Process: the audio chain's working rate
    // (audio::WorkingRate, which this layer does not see). No default, so
    // that the rate is written in one place: a decoder made without it
    // throws.
    int WorkingRate = 0;
    bool IQ = false;
    double MinPitchHz = 200.0;
    double MaxPitchHz = 2500.0;
    std::optional<double> PitchHz;  // pin the tone
    std::optional<double> FollowHz; // start on this tone, follow its drift, never switch to another
    std::optional<double> Wpm;      // pin the speed
    // Markers are searched at these speeds, and also around the speed of
    // any keying heard (measured from its elements, or a frame found) as
    // long as it lies within the wider range: a sender keying far slower or
    // faster than usual is followed without every search paying for it.
    double MinWpm = 10.0;
    double MaxWpm = 40.0;
    double KeyingMinWpm = 5.0;
    double KeyingMaxWpm = 60.0;
    double ConfidenceBar = 0.95;    // below: the sign is written "?"
    // The fields of a frame are shown only as far as the product of their
    // confidences stays above this: the least sure signs become "?" first.
    // The product is close to the frame's real chance of being right; at
    // this bar fewer than 1 % of the frames at any SNR come out whole but
    // wrong (bench/audio measures it).
    double FrameConfidenceBar = 0.98;
};

// What the decoder currently follows, for a live display.
struct DecoderStatus {
    double PitchHz = 0.0;
    double Wpm = 0.0;       // 0 until a frame was found
    double SnrDb = 0.0;
    double Seconds = 0.0;   // audio taken so far
};

class CwDecoder {
public:
    // Throws std::invalid_argument without a working rate.
    explicit CwDecoder(const DecoderSettings& settings);

    // Takes the next working-rate samples (real audio: imaginary part 0) and
    // appends the signs completed so far to `out`.
    void Process(std::span<const std::complex<float>> samples, std::vector<DecodedSign>& out);
    // The end of the recording: decodes what is still pending.
    void Finish(std::vector<DecodedSign>& out);

    const DecoderStatus& Status() const { return status_; }
    // Other keyed tones heard lately, at least `apartHz` from the one
    // followed and from each other, strongest first (none while pinned).
    std::vector<double> OtherTones(double apartHz) const;

private:
    void Step(std::vector<DecodedSign>& out, bool finishing, bool look);
    bool TryEarly(std::vector<DecodedSign>& out);
    bool EarlyFrame(std::vector<DecodedSign>& out, double heardTo);
    void EarlyText(std::vector<DecodedSign>& out, double heardTo);
    FieldsDecode FieldsOf(const MarkerFit& fit, int slots, int quietAfter, bool elastic) const;
    FieldsDecode Steadied(const MarkerFit& fit, FieldsDecode fields, int slots, bool elastic) const;
    FieldsDecode Read(const MarkerFit& fit, FieldsDecode rigid, int slots, int quietAfter, int heard) const;
    FieldsDecode OnGrid(const MarkerFit& fit, FieldsDecode rigid, int slots, int quietAfter) const;
    FieldsDecode WithRuns(const MarkerFit& fit, FieldsDecode grid, int slots, int quietAfter, int heard) const;
    bool Sure(const FieldDigit& digit) const;
    std::ptrdiff_t Unsure(const FieldsDecode& fields) const;
    FieldsDecode AnchoredAtEnd(FieldsDecode fields) const;
    std::vector<bool> Shown(const FieldsDecode& fields) const;
    FieldsDecode NoSurerThan(FieldsDecode fields, const FieldsDecode& early, double slot) const;
    std::optional<MarkerFit> MarkerByRuns(double from, double to) const;
    FieldsDecode FieldsByRuns(const MarkerFit& fit, int slots, int quietAfter) const;
    void EmitFrame(const MarkerFit& fit, const FieldsDecode& decoded, std::vector<DecodedSign>& out);
    void Emit(std::vector<DecodedSign>& out, std::string text, double start, double end, double slot, double snrDb,
              double confidence);
    void DecodeText(std::vector<DecodedSign>& out, int slots, bool wholeWordsOnly = false);
    void TextBefore(const MarkerFit& fit);
    MarkerSearch SearchRange();
    void StartPlainText(double end);
    std::optional<KeyingClock> MeasureKeyingFrom(double from, double end) const;
    void ListenForStretch(double end);
    void ListenForTurn(double end);
    void ReadByRunsIfWandering(const KeyingClock& clock, double from, double end);
    void HearKeying(double stretch, double dash);
    static double SnrDb(double signal, double slot);
    bool Quiet(double to, int slots, double slot, double noise, double signal) const;

    DecoderSettings settings_;
    ClickBlanker blanker_;
    std::vector<std::complex<float>> blanked_;
    ToneFrontEnd frontEnd_;
    BasebandRing history_;
    MarkerTemplate marker_;
    // The marker with the gaps and dashes of the keying heard, when they
    // are not plain ones, and those gaps and dashes.
    std::optional<MarkerTemplate> heardMarker_;
    double heardStretch_ = 1.0;
    double heardDash_ = PlainDash;
    double stretchLooked_ = 0.0;               // keying last measured for its gaps up to here
    std::vector<std::complex<float>> baseband_;
    std::vector<float> pitch_;
    double searchFrom_ = 0.0;
    std::optional<MarkerFit> pending_;
    // The pending frame's slots looked at so far: the key-up run at the
    // end, the word gaps seen, and where a completion was last tried.
    struct FieldScan {
        int Slot = 0, Run = 0, Gaps = 0, Tried = 0;
        // An early reading that was not whole: the frame waits for its
        // longest length, and is then no surer of a digit read alike.
        std::optional<FieldsDecode> EarlyUnsure;
    };
    FieldScan scan_;
    // The pending frame read on its clock at an early look, while it waits
    // for its runs to be heard as far.
    std::optional<FieldsDecode> gridRead_;
    // The field trellis's tables, kept from one reading to the next.
    mutable FieldsWorkspace trellis_;
    double FieldStart() const;
    int SlotsIn() const;
    void ScanFields(FieldScan& scan, int slots) const;
    double lastFrameEnd_ = 0.0;
    double coveredTo_ = 0.0;  // audio given out as frames or text up to here
    double plainLooked_ = 0.0;  // keying without a frame last measured up to here
    double turnLooked_ = 0.0;   // ... and read for a spin's turn up to here
    std::optional<double> heardSlot_;  // dot length of the last keying heard
    // The last keying's dot, noise and key-down level (a frame's, or
    // keying measured): what its runs are read on.
    struct KeyingLevel {
        double Slot, Noise, Signal;
    };
    std::optional<KeyingLevel> heardLevel_;
    double searchedMin_ = 0.0, searchedMax_ = 0.0;  // dot lengths searched so far
    // The text after the last frame (or, with no frame before it, the text
    // before the marker just found), decoded once its extent is known (the
    // next marker found, or enough slots searched without one).
    struct TextAfterFrame {
        double Start, Slot, Noise, Signal, SnrDb;
        double GapStretch = 1.0;  // letter and word gaps over 3 and 7 dots
        // Slots of a turn of the sender's spin fading (0: none), as the
        // frame or marker found it; unknown for keying without a frame
        // until enough of it was heard (its words wait until then).
        std::optional<double> SpinPeriod;
        double DashDots = PlainDash;  // dots of a dash, as the frame's marker fitted them
        bool ByRuns = false;    // read run by run, as the frame before it was
        bool Written = false;   // words of it already given out
        bool Held = false;      // the rest waits for its extent to be known
        bool Heard = false;     // a key-down since the last early look
        double Scanned = 0.0;   // looked for key-downs up to here
        double LastEnd = 0.0;   // end of the last word given out
    };
    std::optional<TextAfterFrame> text_;
    FreeText ReadText(const TextAfterFrame& text, int slots, int unseen, bool mayRunOn) const;
    // The front end's preview, for early looks at the newest audio.
    std::vector<std::complex<float>> preview_;
    std::vector<float> previewPitch_;
    std::int64_t taken_ = 0;  // working-rate samples taken
    DecoderStatus status_{};
};

}  // namespace qire::morse
