// Channel selection and the history chart. The twelve selectors sit in three
// groups, so the toolkit would not make them one set: a button group across
// all of them does. Choosing a channel highlights its value box, captions
// the chart group with the channel's name and unit, and plots the channel
// over the frames of the last load.
#pragma once

#include "qire/decoder/frame_store.h"
#include "qire/window/telemetry_groups.h"

#include <QObject>

QT_BEGIN_NAMESPACE
class QButtonGroup;
class QCategoryAxis;
class QChartView;
class QGroupBox;
class QLineSeries;
class QValueAxis;
class QWidget;
QT_END_NAMESPACE

namespace qire {

class ChannelChart : public QObject {
    Q_OBJECT

public:
    ChannelChart(QWidget* window, const TelemetryState& state, const TelemetryGroups& groups);

    // Captions the chart group for `channel` and plots it over the frames of
    // the last load, one point per decoded frame at its frame number. With no
    // frame loaded the chart keeps what it shows.
    void SelectChannel(int channel);

    // Turns the selector of `channel` on; when it was off, this acts as a
    // click on it.
    void TurnOnSelector(int channel);

private:
    // A click on a selector: highlight its value box, the others go off.
    void OnSelectorClicked(int channel);
    void SetFrameAxis(std::int64_t frames);
    void SetValueAxis(double lowest, double highest);

    const TelemetryState& state_;
    const TelemetryGroups& groups_;
    QButtonGroup* selectors_ = nullptr;
    QGroupBox* frame_ = nullptr;  // Frame1
    QChartView* view_ = nullptr;  // MSChart1
    QLineSeries* series_ = nullptr;
    QCategoryAxis* frameAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
};

}  // namespace qire
