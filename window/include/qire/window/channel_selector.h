// Channel selection: the twelve selectors sit in three groups, so the toolkit
// would not make them one set; this object does, across all of them. A click
// on a selector highlights its channel's value box and says which channel
// was chosen. The set is kept here rather than by a button group, so that
// every selector stays a Tab stop (a group lets Tab reach only the one on).
#pragma once

#include "qire/window/telemetry_groups.h"

#include <QObject>

namespace qire {

class ChannelSelector : public QObject {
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
    // Turns `channel`'s selector on and the others off, highlights its
    // value box (the others go back to white) and tells.
    void OnClicked(int channel);

    const TelemetryGroups& groups_;
};

}  // namespace qire
