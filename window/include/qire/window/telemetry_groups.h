// The three groups of the window's upper half: "Telemetry" with the channel
// rows, "Satellite Status" and "FET Status" with the channel rows of the two
// status bytes and their flag rows. Each channel row has a selector, a name
// label, a value box and a unit label, all numbered by channel.
#pragma once

#include "qire/decoder/channel_table.h"
#include "qire/decoder/status_words.h"

#include <QtGlobal>

#include <array>

QT_BEGIN_NAMESPACE
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;
QT_END_NAMESPACE

namespace qire {

struct TelemetryGroups {
    QGroupBox* Telemetry = nullptr;        // Frame2
    QGroupBox* SatelliteStatus = nullptr;  // Frame3
    QGroupBox* FetStatus = nullptr;        // Frame4

    std::array<QRadioButton*, ChannelCount> Selectors{};  // Option1
    std::array<QLabel*, ChannelCount> NameLabels{};       // Label1
    std::array<QLineEdit*, ChannelCount> ValueBoxes{};    // Text1
    std::array<QLabel*, ChannelCount> UnitLabels{};       // Label2

    std::array<QLineEdit*, SatelliteFlagCount> SatelliteFlagBoxes{};  // Text3
    std::array<QLineEdit*, FetFlagCount> FetFlagBoxes{};              // Text4
};

// Creates the three groups with their rows in `window`.
TelemetryGroups BuildTelemetryGroups(QWidget* window);

// Channel names and units from the table into the row labels, then empties
// the value boxes of channels 0 to 3 (those four only).
void ResetChannelLabels(const TelemetryGroups& groups, const ChannelTable& channels);

}  // namespace qire
