// Channel selection: the twelve selectors sit in three groups, so the toolkit
// would not make them one set; this button group across all of them does.
// A click on a selector highlights its channel's value box and says which
// channel was chosen.
#pragma once

#include "qire/window/telemetry_groups.h"

#include <QButtonGroup>

namespace qire {

class ChannelSelector : public QButtonGroup {
    Q_OBJECT

public:
    ChannelSelector(QObject* parent, const TelemetryGroups& groups);

    // Turns the selector of `channel` on; when it was off, this acts as a
    // click on it.
    void TurnOn(int channel);

signals:
    // A selector was clicked (or turned on by TurnOn): plot `channel`.
    void ChannelChosen(int channel);

private:
    // Highlights the value box of `channel`; the others go back to white.
    void OnClicked(int channel);

    const TelemetryGroups& groups_;
};

}  // namespace qire
