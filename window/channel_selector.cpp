#include "qire/window/channel_selector.h"

#include "qire/window/look.h"

#include <QLineEdit>
#include <QRadioButton>

namespace qire {

ChannelSelector::ChannelSelector(QObject* parent, const TelemetryGroups& groups) : QButtonGroup(parent), groups_(groups)
{
    setExclusive(true);
    for (int c = 0; c < ChannelCount; ++c)
        addButton(groups_.Selectors[static_cast<std::size_t>(c)], c);
    connect(this, &QButtonGroup::idClicked, this, &ChannelSelector::OnClicked);
}

void ChannelSelector::OnClicked(int channel)
{
    for (QLineEdit* box : groups_.ValueBoxes)
        look::SetBoxBackground(box, look::BoxBackground());
    look::SetBoxBackground(groups_.ValueBoxes[static_cast<std::size_t>(channel)], look::HighlightBackground());
    // The exclusive group has already turned the other selectors off.
    emit ChannelChosen(channel);
}

void ChannelSelector::TurnOn(int channel)
{
    QRadioButton* selector = groups_.Selectors[static_cast<std::size_t>(channel)];
    if (selector->isChecked())
        return;
    selector->setChecked(true);
    OnClicked(channel);
}

}  // namespace qire
