// The window's side of decoding audio: a recording opened (File > Open, a
// drop, the command line) or a sound card listened to. It starts one
// decoding session at a time, puts the decoded text into the paste box as
// it comes (so frames, navigator, chart and report follow as for pasted
// text), feeds the waterfall strip, and says on the status line what it
// does and whether audio had to be dropped. Progress and Cancel are told
// through signals, so that the status area's progress shows them.
#pragma once

#include "qire/listen/decode_update.h"
#include "qire/listen/sample_source.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

namespace listen {
class DecodingSession;
}
class ListenStrip;
class PasteBox;
class TelemetryOwner;

class Listening : public QObject {
    Q_OBJECT

public:
    // Asks which input to listen to; nullopt means cancelled.
    using InputChooser = std::function<std::optional<QAudioDevice>(QWidget* parent)>;
    // Asks when the recording `path` (`seconds` long) started, for one
    // whose metadata and name do not say; nullopt means unknown.
    using StartAsker = std::function<std::optional<UtcMs>(QWidget* parent, const QString& path, double seconds)>;

    Listening(QWidget* window, TelemetryOwner& owner, PasteBox& pasteBox, ListenStrip& strip);
    ~Listening() override;

    // Decodes the recording at `nativePath`. When it cannot be read, a
    // message box and the status line say why, the load on display stays,
    // and false is returned. When its start time is in neither its
    // metadata nor its name, the user is asked for it first.
    bool OpenRecording(const QByteArray& nativePath);
    // The Listen action: stops listening when it listens, else asks for
    // an input and listens to it.
    void ToggleListening();
    // Decodes whatever `source` gives (the sound card, a recording, a
    // test's samples): the box is emptied and the text goes in as it comes,
    // the frames with where they were heard. `recordingPath` (native bytes)
    // names the frames of a recording, as qire-decode does.
    bool Start(std::unique_ptr<listen::SampleSource> source, const QByteArray& recordingPath = {});
    // Stops the source; what was decoded stays.
    void Cancel();
    // Another load (a log) replaced the audio's: any decoding ends without
    // a note, the strip empties and the pitch is no longer pinned.
    void Forget();

    bool Busy() const;
    bool LiveRunning() const;
    std::optional<double> PinnedPitch() const { return pinned_; }
    void SetInputChooser(InputChooser chooser) { chooser_ = std::move(chooser); }
    void SetStartAsker(StartAsker asker) { startAsker_ = std::move(asker); }
    // The live buffer's size, in seconds (tests make it small).
    void SetLiveBufferSeconds(double seconds) { liveBufferSeconds_ = seconds; }

signals:
    // A decoding began: `what` for the progress, `live` without an end.
    void Began(const QString& what, bool live);
    // How far a recording is, 0 to 1.
    void Progressed(double fraction);
    // Everything is decoded (or cancelled).
    void Ended();
    void LiveChanged(bool listening);
    // Frames whose last sign was just decoded, heard from `source` (a
    // recording's path or an input's name) that started at `start` (UTC)
    // when that is known; `live` for a sound card.
    void FramesHeard(const std::vector<qire::listen::HeardFrame>& frames, const QString& source,
                     std::optional<qire::UtcMs> start, bool live);

private:
    void Take(const listen::DecodeUpdate& update);
    void Finish(bool cancelled);
    void Pin(std::optional<double> hz);
    QString RunningNote() const;

    QWidget* window_;
    TelemetryOwner& owner_;
    PasteBox& pasteBox_;
    ListenStrip& strip_;
    InputChooser chooser_;
    StartAsker startAsker_;
    std::unique_ptr<listen::DecodingSession> session_;
    std::optional<double> pinned_;
    double liveBufferSeconds_;
    double seconds_ = 0.0;
    QString replaced_;  // the input's samples set to silence, as the decoder said
    double dropped_ = 0.0;
    QString name_;
    bool live_ = false;
    bool startKnown_ = false;  // the UTC time of the source's first sample
    bool iq_ = false;
    std::function<QString()> endError_;
};

}  // namespace qire
