// The three groups of the window's upper half: "Telemetry" with the channel
// rows, "Satellite Status" and "FET Status" with the channel rows of the two
// status bytes and their flag rows. Each channel row has a selector, a name
// label, a value box and a unit label, all numbered by channel. The groups
// are the frame view: each shows its part of the frame on display whenever
// the state owner says a frame was shown, and its labels when the channel
// table is filled again.
#pragma once

#include "qire/telemetry/channel_table.h"
#include "qire/telemetry/frame_store.h"
#include "qire/telemetry/status_words.h"

#include <QGroupBox>

#include <array>
#include <vector>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
QT_END_NAMESPACE

namespace qire {

class TelemetryOwner;

// One group box of channel rows and, for a status byte, its flag rows.
class FrameGroup : public QGroupBox {
    Q_OBJECT

public:
    enum class Flags { None, Satellite, Fet };

    FrameGroup(QWidget* parent, const TelemetryOwner& owner, const QString& caption, Flags flags);

    // A channel row of this group (see BuildTelemetryGroups for places).
    void AddChannel(int channel, QLabel* name, QLineEdit* value, QLabel* unit);
    void AddFlagBox(QLineEdit* box) { flagBoxes_.push_back(box); }

private:
    // Fills the boxes from the record on display, or empties them.
    void ShowFrame();
    // Names and units from the table; empties the value boxes of channels 0 to 3.
    void ShowLabels();

    const TelemetryOwner& owner_;
    Flags flags_;
    struct Row {
        int Channel;
        QLabel* Name;
        QLineEdit* Value;
        QLabel* Unit;
    };
    std::vector<Row> rows_;
    std::vector<QLineEdit*> flagBoxes_;
};

struct TelemetryGroups {
    FrameGroup* Telemetry = nullptr;        // Frame2
    FrameGroup* SatelliteStatus = nullptr;  // Frame3
    FrameGroup* FetStatus = nullptr;        // Frame4

    std::array<QRadioButton*, ChannelCount> Selectors{};  // Option1
    std::array<QLabel*, ChannelCount> NameLabels{};       // Label1
    std::array<QLineEdit*, ChannelCount> ValueBoxes{};    // Text1
    std::array<QLabel*, ChannelCount> UnitLabels{};       // Label2

    std::array<QLineEdit*, SatelliteFlagCount> SatelliteFlagBoxes{};  // Text3
    std::array<QLineEdit*, FetFlagCount> FetFlagBoxes{};              // Text4
};

// Creates the three groups with their rows in `window`, told by `owner`.
TelemetryGroups BuildTelemetryGroups(QWidget* window, const TelemetryOwner& owner);

}  // namespace qire
