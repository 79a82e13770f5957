/*
 * Keeps the radio buttons and the highlighted value box in step with one current channel: a click
 * and a TurnOn call both end in OnClicked, which sets the widgets before it emits ChannelChosen.
 */
#include "qire/window/channel_selector.h"

#include "qire/window/look.h"

#include <QLineEdit>
#include <QRadioButton>

namespace qire {

ChannelSelector::ChannelSelector(QObject* parent, const TelemetryGroups& groups) : QObject(parent), groups_(groups)
{
    for (int c = 0; c < ChannelCount; ++c) {
        QRadioButton* selector = groups_.Selectors[static_cast<std::size_t>(c)];
        // A click on the checked button now unchecks it; OnClicked checks it again, so the choice
        // stays.
        selector->setAutoExclusive(false);
        selector->setFocusPolicy(Qt::StrongFocus);
        connect(selector, &QRadioButton::clicked, this, [this, c] { OnClicked(c); });
    }
}

void ChannelSelector::OnClicked(int channel)
{
    for (int c = 0; c < ChannelCount; ++c)
        groups_.Selectors[static_cast<std::size_t>(c)]->setChecked(c == channel);
    for (QLineEdit* box : groups_.ValueBoxes)
        look::SetBoxBackground(box, look::BoxBackground());
    look::SetBoxBackground(groups_.ValueBoxes[static_cast<std::size_t>(channel)], look::HighlightBackground());
    emit ChannelChosen(channel);
}

void ChannelSelector::TurnOn(int channel)
{
    // The channel already on gives no second signal.
    if (groups_.Selectors[static_cast<std::size_t>(channel)]->isChecked())
        return;
    OnClicked(channel);
}

}  // namespace qire
