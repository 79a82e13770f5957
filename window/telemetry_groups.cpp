/*
 * Builds the three group boxes that show a frame's telemetry and keeps them in step with the
 * owner. BuildTelemetryGroups makes the groups, then fills them with channel rows and flag boxes,
 * registering each value box with its group. From then on the groups work by signals: FrameShown
 * makes a group rewrite its values, and ChannelsReset makes it rewrite names and units. The groups
 * read the owner's record and channel table and change neither.
 */
#include "qire/window/telemetry_groups.h"

#include "qire/telemetry/value_text.h"
#include "qire/window/control_names.h"
#include "qire/window/look.h"
#include "qire/window/telemetry_owner.h"

#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QRadioButton>

namespace qire {
namespace {

using look::PlaceTwips;

// Sizes and places here are in twips, twentieths of a point. Flag row k has its top at kFlagTop +
// kFlagStep * k, so row 3 is at 840 + 720 = 1560.
constexpr int kRowHeight = 255;
constexpr int kBoxHeight = 285;
constexpr int kUnitWidth = 375;
constexpr int kFlagTop = 840;
constexpr int kFlagStep = 240;

// Makes the object name of one control in a numbered set: index 5 gives the base name followed by
// "_5".
QString Numbered(const char* control, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(control)).arg(index);
}

FrameGroup* MakeGroup(QWidget* window, const TelemetryOwner& owner, const char* name, const QString& caption,
                      FrameGroup::Flags flags, int left, int top, int width, int height)
{
    auto* group = new FrameGroup(window, owner, caption, flags);
    group->setObjectName(QLatin1String(name));
    group->setFont(look::GroupCaptionFont());
    PlaceTwips(group, left, top, width, height);
    return group;
}

QString FromView(std::string_view text)
{
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A box too narrow for its text shows the text's start, sign included.
void Put(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

// Where the four controls of one channel row sit in their group.
struct RowPlace {
    int top;
    int selectorLeft;
    int nameLeft, nameWidth;
    int boxLeft, boxWidth;
    // The unit has a top of its own because channel 11 puts it away from its row.
    int unitLeft, unitTop;
};

// Makes a channel's selector, name, value box and unit. They are filed in `groups` under the
// channel number, not the row's place on view, and all but the selector are also registered with
// the group, which fills them later.
void BuildChannelRow(TelemetryGroups& groups, FrameGroup* group, int channel, const RowPlace& at)
{
    const auto c = static_cast<std::size_t>(channel);
    auto* selector = new QRadioButton(group);
    selector->setObjectName(Numbered(control::Selector, channel));
    PlaceTwips(selector, at.selectorLeft, at.top, 255, 255);
    groups.Selectors[c] = selector;

    groups.NameLabels[c] = look::MakeLabel(group, Numbered(control::ChannelName, channel), {}, at.nameLeft, at.top,
                                           at.nameWidth, kRowHeight);
    groups.ValueBoxes[c] = look::MakeValueBox(group, Numbered(control::ChannelValue, channel), true, at.boxLeft, at.top,
                                              at.boxWidth, kBoxHeight);
    groups.UnitLabels[c] = look::MakeLabel(group, Numbered(control::ChannelUnit, channel), {}, at.unitLeft, at.unitTop,
                                           kUnitWidth, kRowHeight);
    group->AddChannel(channel, groups.NameLabels[c], groups.ValueBoxes[c], groups.UnitLabels[c]);
}

void BuildTelemetryRows(TelemetryGroups& groups)
{
    // Channels 5 and 11 are left out: they hold the status bytes and have their rows in the other
    // two groups. Rows follow the order of this list, so channel 6, the sixth entry, has its top
    // at 360 + 5 * 240 = 1560.
    constexpr int kChannels[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};
    int top = 360;
    for (int channel : kChannels) {
        BuildChannelRow(groups, groups.Telemetry, channel, {top, 240, 480, 1935, 2520, 735, 3360, top});
        top += 240;
    }
}

void BuildSatelliteStatus(TelemetryGroups& groups)
{
    // The row of channel 5 shows the whole status byte; the boxes below it show its flags as
    // words.
    BuildChannelRow(groups, groups.SatelliteStatus, 5, {360, 120, 360, 1575, 2040, 1095, 2880, 360});
    for (int k = 0; k < SatelliteFlagCount; ++k) {
        const int top = kFlagTop + kFlagStep * k;
        const int labelWidth = k == 0 ? 1695 : (k == 1 ? 1815 : 1935);
        const auto label = SatelliteStatusLabels[static_cast<std::size_t>(k)];
        look::MakeLabel(groups.SatelliteStatus, Numbered(control::SatelliteFlagLabel, k),
                        QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), 120, top, labelWidth,
                        kRowHeight);
        groups.SatelliteFlagBoxes[static_cast<std::size_t>(k)] =
            look::MakeValueBox(groups.SatelliteStatus, Numbered(control::SatelliteFlag, k), true, 2040, top, 1095, kBoxHeight);
        // The order of adding matters: ShowFrame puts text k in box k and hangs the mailbox tool
        // tip on the box added last.
        groups.SatelliteStatus->AddFlagBox(groups.SatelliteFlagBoxes[static_cast<std::size_t>(k)]);
    }
}

void BuildFetStatus(TelemetryGroups& groups)
{
    // The unit label of channel 11 lies outside the group and is never seen.
    BuildChannelRow(groups, groups.FetStatus, 11, {360, 120, 360, 975, 1560, 975, 3240, 2520});
    // These boxes too must be added in the order of the texts that ShowFrame writes into them.
    for (int k = 0; k < FetFlagCount; ++k) {
        const int top = kFlagTop + kFlagStep * k;
        const int labelWidth = k == 0 ? 1575 : 1815;
        const auto label = FetStatusLabels[static_cast<std::size_t>(k)];
        look::MakeLabel(groups.FetStatus, Numbered(control::FetFlagLabel, k),
                        QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())), 120, top, labelWidth,
                        kRowHeight);
        // Unlike the satellite flags, these boxes take typing.
        groups.FetFlagBoxes[static_cast<std::size_t>(k)] =
            look::MakeValueBox(groups.FetStatus, Numbered(control::FetFlag, k), false, 1920, top, 615, kBoxHeight);
        groups.FetStatus->AddFlagBox(groups.FetFlagBoxes[static_cast<std::size_t>(k)]);
    }
}

}  // namespace

// Connects to the owner at once, though rows and boxes are added later; a signal in between would
// reach just those added so far. The owner is kept by reference and must outlive the group.
FrameGroup::FrameGroup(QWidget* parent, const TelemetryOwner& owner, const QString& caption, Flags flags)
    : QGroupBox(caption, parent), owner_(owner), flags_(flags)
{
    connect(&owner_, &TelemetryOwner::FrameShown, this, &FrameGroup::ShowFrame);
    connect(&owner_, &TelemetryOwner::ChannelsReset, this, &FrameGroup::ShowLabels);
}

// Keeps the pointers for ShowFrame and ShowLabels. The channel number serves as an index into the
// channel table, so it must lie within it.
void FrameGroup::AddChannel(int channel, QLabel* name, QLineEdit* value, QLabel* unit)
{
    rows_.push_back({channel, name, value, unit});
}

// Rewrites each value and flag box from the record on display. With no record, or one without
// values, it empties them instead, so that nothing of an earlier frame remains.
void FrameGroup::ShowFrame()
{
    const FrameRecord* record = owner_.ShownRecord();
    if (record == nullptr || !record->HasValues()) {
        for (const Row& row : rows_)
            row.Value->clear();
        for (QLineEdit* box : flagBoxes_)
            box->clear();
        // The tool tip is not part of the text that clear() removes, so it goes separately.
        // Satellite groups need at least one flag box here.
        if (flags_ == Flags::Satellite)
            flagBoxes_.back()->setToolTip(QString());
        return;
    }
    // A value a partial frame lacks shows "?", and so does every status word
    // of a status byte it lacks.
    const QString unknown = FromView(UnknownText);
    // The locale is asked at each frame, so a changed default locale shows from the next frame on.
    const std::string separator = QLocale().decimalPoint().toStdString();
    for (const Row& row : rows_) {
        const auto c = static_cast<std::size_t>(row.Channel);
        // The two status bytes show in binary.
        if (!record->Known(c))
            Put(row.Value, unknown);
        else if (row.Channel == 5 || row.Channel == 11)
            Put(row.Value, QString::fromStdString(ByteToBinary(StatusByte(record->Value[c]))));
        else
            Put(row.Value, QString::fromStdString(ValueText(record->Value[c], separator)));
    }
    if (flags_ == Flags::Satellite) {
        const bool known = record->Known(5);
        const std::uint8_t status = StatusByte(record->Value[5]);
        // The words are worked out even if the byte is unknown, but then "?" is shown in place of
        // each. There must be at least as many boxes as texts.
        const auto texts = SatelliteStatusTexts(status);
        for (std::size_t k = 0; k < texts.size(); ++k)
            Put(flagBoxes_[k], known ? FromView(texts[k]) : unknown);
        // The mailbox flag (bit 1) has no box of its own: the digipeater box
        // carries it as a tool tip, while its text stays DIGI ON or DIGI OFF.
        flagBoxes_.back()->setToolTip(known && MailboxOn(status) ? FromView(MailboxOnText) : QString());
    } else if (flags_ == Flags::Fet) {
        const bool known = record->Known(11);
        const auto texts = FetStatusTexts(StatusByte(record->Value[11]));
        for (std::size_t k = 0; k < texts.size(); ++k)
            Put(flagBoxes_[k], known ? FromView(texts[k]) : unknown);
    }
}

// Runs when the channel table has been reset. It writes the new names and units, and empties the
// value boxes of channels 0 to 3 alone; the others keep their text until the next ShowFrame.
void FrameGroup::ShowLabels()
{
    const ChannelTable& channels = owner_.State().ChannelTable;
    for (const Row& row : rows_) {
        const auto c = static_cast<std::size_t>(row.Channel);
        row.Name->setText(QString::fromStdString(channels[c].Name));
        row.Unit->setText(QString::fromStdString(channels[c].Unit));
        if (row.Channel <= 3)
            row.Value->clear();
    }
}

// Places the three groups side by side and returns pointers to their controls; the widgets
// themselves belong to their Qt parents.
TelemetryGroups BuildTelemetryGroups(QWidget* window, const TelemetryOwner& owner)
{
    TelemetryGroups groups;
    groups.Telemetry = MakeGroup(window, owner, control::TelemetryGroup, QStringLiteral("Telemetry"), FrameGroup::Flags::None, 120,
                                 1920, 3975, 3015);
    groups.SatelliteStatus = MakeGroup(window, owner, control::SatelliteGroup, QStringLiteral("Satellite Status"),
                                       FrameGroup::Flags::Satellite, 4320, 1920, 3375, 3015);
    groups.FetStatus = MakeGroup(window, owner, control::FetGroup, QStringLiteral("FET Status"), FrameGroup::Flags::Fet, 7920,
                                 1920, 2775, 3015);
    // The groups must exist by now, since the rows are created as their children.
    BuildTelemetryRows(groups);
    BuildSatelliteStatus(groups);
    BuildFetStatus(groups);
    // Channel 1 starts out selected. Qt's automatic exclusion works among buttons with the same
    // parent, so the selectors of channels 5 and 11, in other groups, lie outside it.
    groups.Selectors[1]->setChecked(true);
    return groups;
}

}  // namespace qire
