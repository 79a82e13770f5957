#include "qire/window/telemetry_groups.h"

#include "qire/window/look.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace qire {
namespace {

using look::PlaceTwips;

constexpr int kRowHeight = 255;
constexpr int kBoxHeight = 285;
constexpr int kUnitWidth = 375;
constexpr int kFlagTop = 840;
constexpr int kFlagStep = 240;

QString Numbered(const char* control, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index);
}

QGroupBox* MakeGroup(QWidget* window, const char* name, const QString& caption, int left, int top, int width,
                     int height)
{
    auto* group = new QGroupBox(caption, window);
    group->setObjectName(QLatin1String(name));
    group->setFont(look::GroupCaptionFont());
    PlaceTwips(group, left, top, width, height);
    return group;
}

// Where the four controls of one channel row sit in their group.
struct RowPlace {
    int top;
    int selectorLeft;
    int nameLeft, nameWidth;
    int boxLeft, boxWidth;
    int unitLeft, unitTop;
};

void BuildChannelRow(TelemetryGroups& groups, QWidget* group, int channel, const RowPlace& at)
{
    const auto c = static_cast<std::size_t>(channel);
    auto* selector = new QRadioButton(group);
    selector->setObjectName(Numbered("Option1", channel));
    PlaceTwips(selector, at.selectorLeft, at.top, 255, 255);
    groups.Selectors[c] = selector;

    groups.NameLabels[c] = look::MakeLabel(group, Numbered("Label1", channel), {}, at.nameLeft, at.top,
                                           at.nameWidth, kRowHeight);
    groups.ValueBoxes[c] = look::MakeValueBox(group, Numbered("Text1", channel), true, at.boxLeft, at.top,
                                              at.boxWidth, kBoxHeight);
    groups.UnitLabels[c] = look::MakeLabel(group, Numbered("Label2", channel), {}, at.unitLeft, at.unitTop,
                                           kUnitWidth, kRowHeight);
}

void BuildTelemetryRows(TelemetryGroups& groups)
{
    constexpr int kChannels[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};
    int top = 360;
    for (int channel : kChannels) {
        BuildChannelRow(groups, groups.Telemetry, channel, {top, 240, 480, 1935, 2520, 735, 3360, top});
        top += 240;
    }
}

void BuildSatelliteStatus(TelemetryGroups& groups)
{
    BuildChannelRow(groups, groups.SatelliteStatus, 5, {360, 120, 360, 1575, 2040, 1095, 2880, 360});
    for (int k = 0; k < SatelliteFlagCount; ++k) {
        const int top = kFlagTop + kFlagStep * k;
        const int labelWidth = k == 0 ? 1695 : (k == 1 ? 1815 : 1935);
        const auto label = SatelliteStatusLabels[static_cast<std::size_t>(k)];
        look::MakeLabel(groups.SatelliteStatus, Numbered("Label3", k),
                        QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), 120, top, labelWidth,
                        kRowHeight);
        groups.SatelliteFlagBoxes[static_cast<std::size_t>(k)] =
            look::MakeValueBox(groups.SatelliteStatus, Numbered("Text3", k), true, 2040, top, 1095, kBoxHeight);
    }
}

void BuildFetStatus(TelemetryGroups& groups)
{
    // The unit label of channel 11 lies outside the group and is never seen.
    BuildChannelRow(groups, groups.FetStatus, 11, {360, 120, 360, 975, 1560, 975, 3240, 2520});
    for (int k = 0; k < FetFlagCount; ++k) {
        const int top = kFlagTop + kFlagStep * k;
        const int labelWidth = k == 0 ? 1575 : 1815;
        const auto label = FetStatusLabels[static_cast<std::size_t>(k)];
        look::MakeLabel(groups.FetStatus, Numbered("Label4", k),
                        QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), 120, top, labelWidth,
                        kRowHeight);
        // Unlike the satellite flags, these boxes take typing.
        groups.FetFlagBoxes[static_cast<std::size_t>(k)] =
            look::MakeValueBox(groups.FetStatus, Numbered("Text4", k), false, 1920, top, 615, kBoxHeight);
    }
}

}  // namespace

TelemetryGroups BuildTelemetryGroups(QWidget* window)
{
    TelemetryGroups groups;
    groups.Telemetry = MakeGroup(window, "Frame2", QStringLiteral("Telemetry"), 120, 1920, 3975, 3015);
    groups.SatelliteStatus = MakeGroup(window, "Frame3", QStringLiteral("Satellite Status"), 4320, 1920, 3375, 3015);
    groups.FetStatus = MakeGroup(window, "Frame4", QStringLiteral("FET Status"), 7920, 1920, 2775, 3015);
    BuildTelemetryRows(groups);
    BuildSatelliteStatus(groups);
    BuildFetStatus(groups);
    groups.Selectors[1]->setChecked(true);
    return groups;
}

void ResetChannelLabels(const TelemetryGroups& groups, const ChannelTable& channels)
{
    for (std::size_t c = 0; c < channels.size(); ++c) {
        groups.NameLabels[c]->setText(QString::fromStdString(channels[c].Name));
        groups.UnitLabels[c]->setText(QString::fromStdString(channels[c].Unit));
    }
    for (std::size_t c = 0; c < 4; ++c)
        groups.ValueBoxes[c]->clear();
}

}  // namespace qire
