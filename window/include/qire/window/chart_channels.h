// Which channels the chart shows: the one the selectors chose, and the
// channels the user added beside it (Ctrl+click or Ctrl+Space on a
// selector, or the Chart menu). Two units at most share the chart, one axis
// each: a channel of a third unit is refused with a word in the status line,
// and choosing a channel of a third unit takes off the added channels that
// no longer fit. It draws the chart from the state owner's frames whenever
// the choice or the load changes.
#pragma once

#include "qire/window/telemetry_groups.h"

#include <QList>
#include <QObject>

namespace qire {

class ChannelPlot;
class TelemetryOwner;

class ChartChannels : public QObject {
    Q_OBJECT

public:
    ChartChannels(QObject* parent, TelemetryOwner& owner, ChannelPlot& plot, const TelemetryGroups& groups);

    // The selectors' channel: captions the chart and plots it with the added
    // ones; with no frame loaded the chart keeps what it shows.
    void Choose(int channel);
    // Adds `channel` to the chart, or takes it off when it is there. Returns
    // false when it was refused (a third unit, or the chosen channel).
    bool Toggle(int channel);
    // Takes every added channel off.
    void TakeAllOff();

    int Chosen() const { return chosen_; }
    const QList<int>& Added() const { return added_; }
    bool Shows(int channel) const { return channel == chosen_ || added_.contains(channel); }

signals:
    // The channels on the chart changed (menus show which).
    void ChannelsChanged();

protected:
    // Ctrl+click and Ctrl+Space on a selector add or take off its channel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Replot();

    TelemetryOwner& owner_;
    ChannelPlot& plot_;
    const TelemetryGroups& groups_;
    int chosen_ = 1;
    QList<int> added_;  // in the order added
};

}  // namespace qire
