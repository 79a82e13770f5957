/*
 * Decides which channels share the chart: one chosen channel, then the added ones in the order
 * they were added, with at most two different units among them. Choose, Toggle and TakeAllOff
 * change that list, redraw through Replot and only then emit ChannelsChanged, so a directly
 * connected listener finds the chart up to date. Ctrl gestures on the selectors reach Toggle
 * through the event filter, which swallows them so that the buttons do not react as well.
 */
#include "qire/window/chart_channels.h"

#include "qire/window/channel_plot.h"
#include "qire/window/telemetry_owner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>

namespace qire {
namespace {

constexpr int kMaxUnits = 2;

}  // namespace

ChartChannels::ChartChannels(QObject* parent, TelemetryOwner& owner, ChannelPlot& plot, const TelemetryGroups& groups)
    : QObject(parent), owner_(owner), plot_(plot), groups_(groups)
{
    for (QRadioButton* selector : groups_.Selectors) {
        selector->installEventFilter(this);
        selector->setToolTip(tr("Click: chart this channel\nCtrl+click or Ctrl+Space: add it to the chart beside "
                                "the others, or take it off"));
    }
}

void ChartChannels::Choose(int channel)
{
    chosen_ = channel;
    // A channel that becomes the chosen one leaves the added list, or it would be drawn twice.
    added_.removeAll(channel);
    // The chosen channel's unit comes first; added channels keep their
    // place while the units stay two.
    const ChannelTable& table = owner_.State().ChannelTable;
    QStringList units{QString::fromStdString(table[static_cast<std::size_t>(channel)].Unit)};
    QStringList dropped;
    // With a V channel chosen and channels in A, degC and A added, the units grow to V and A, the
    // degC channel is dropped, and the last one stays because A is already counted.
    for (auto it = added_.begin(); it != added_.end();) {
        const ChannelInfo& info = table[static_cast<std::size_t>(*it)];
        const QString unit = QString::fromStdString(info.Unit);
        if (!units.contains(unit) && units.size() >= kMaxUnits) {
            dropped << QString::fromStdString(ChannelCaption(info));
            it = added_.erase(it);
            continue;
        }
        if (!units.contains(unit))
            units << unit;
        ++it;
    }
    Replot();
    emit ChannelsChanged();
    if (!dropped.isEmpty())
        owner_.SetStatus(tr("Taken off the chart, which shows two units at most: %1").arg(dropped.join(QStringLiteral(", "))));
}

bool ChartChannels::Toggle(int channel)
{
    // The chosen channel cannot be taken off here: the chart keeps at least that one line.
    if (channel < 0 || channel >= ChannelCount || channel == chosen_)
        return false;
    // removeAll returns how many entries it removed. 0 means the channel was not among the added
    // ones, so this call adds it if its unit fits; otherwise it is off by now and only the redraw
    // remains.
    if (added_.removeAll(channel) == 0) {
        const ChannelTable& table = owner_.State().ChannelTable;
        QStringList units;
        for (int shown : QList<int>{chosen_} + added_) {
            const QString unit = QString::fromStdString(table[static_cast<std::size_t>(shown)].Unit);
            if (!units.contains(unit))
                units << unit;
        }
        const ChannelInfo& info = table[static_cast<std::size_t>(channel)];
        if (!units.contains(QString::fromStdString(info.Unit)) && units.size() >= kMaxUnits) {
            owner_.SetStatus(tr("The chart shows two units at most (%1): take a channel off before adding %2")
                                 .arg(units.join(QStringLiteral(", ")), QString::fromStdString(ChannelCaption(info))));
            return false;
        }
        added_.append(channel);
    }
    Replot();
    emit ChannelsChanged();
    return true;
}

void ChartChannels::TakeAllOff()
{
    if (added_.isEmpty())
        return;
    added_.clear();
    Replot();
    emit ChannelsChanged();
}

void ChartChannels::Replot()
{
    const TelemetryState& state = owner_.State();
    QStringList captions;
    QList<PlotLine> lines;
    for (int channel : QList<int>{chosen_} + added_) {
        const ChannelInfo& info = state.ChannelTable[static_cast<std::size_t>(channel)];
        const QString caption = QString::fromStdString(ChannelCaption(info));
        captions << caption;
        lines.append(PlotLine{caption, QString::fromStdString(info.Unit), ChannelPoints(state, channel)});
    }
    plot_.setTitle(captions.join(QStringLiteral(", ")));
    // Frames the load did not decode have no values: they are left out,
    // and their numbers stay on the axis as gaps. A load without frames
    // empties the chart: no point of an earlier load stays beside it.
    plot_.Plot(lines, std::max<std::int64_t>(0, state.KeptFrameCount()));
}

bool ChartChannels::eventFilter(QObject* watched, QEvent* event)
{
    const auto selector = std::find(groups_.Selectors.begin(), groups_.Selectors.end(), watched);
    if (selector == groups_.Selectors.end())
        return QObject::eventFilter(watched, event);
    const int channel = static_cast<int>(selector - groups_.Selectors.begin());
    // The second press of a fast pair arrives as a double click; if it were not handled here, it
    // would go through to the button and that toggle would be lost.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            Toggle(channel);
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
            // A held key repeats: only the first press toggles, but the repeats are swallowed too,
            // so the button does not act on them.
            if (!key->isAutoRepeat())
                Toggle(channel);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qire
