#include "qire/window/listen_strip.h"

#include "qire/window/waterfall_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace qire {

ListenStrip::ListenStrip(QWidget* parent)
    : QWidget(parent), view_(new WaterfallView(this)), level_(new QProgressBar(this)), pitch_(new QLabel(this)),
      wpm_(new QLabel(this)), snr_(new QLabel(this)), levelText_(new QLabel(this)), auto_(new QPushButton(tr("Auto pitch"), this))
{
    setObjectName(QStringLiteral("ListenStrip"));
    level_->setObjectName(QStringLiteral("LevelMeter"));
    pitch_->setObjectName(QStringLiteral("PitchLabel"));
    wpm_->setObjectName(QStringLiteral("WpmLabel"));
    snr_->setObjectName(QStringLiteral("SnrLabel"));
    auto_->setObjectName(QStringLiteral("AutoPitch"));

    // The level in dB of full scale, -60 to 0. Its words stand beside the
    // bar: drawn on it, the style would split them at the bar's edge.
    level_->setRange(-60, 0);
    level_->setValue(-60);
    level_->setTextVisible(false);
    level_->setToolTip(tr("Input level (dB of full scale); keep it well below 0"));
    levelText_->setObjectName(QStringLiteral("LevelText"));
    levelText_->setToolTip(level_->toolTip());
    auto_->setToolTip(tr("Let the decoder find the tone itself"));
    auto_->setEnabled(false);

    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(2);
    levelRow_ = new QHBoxLayout;
    levelRow_->setSpacing(4);
    levelRow_->addWidget(levelText_);
    levelRow_->addWidget(level_, 1);
    level_->setFixedWidth(80);
    levelText_->setMinimumWidth(levelText_->fontMetrics().horizontalAdvance(tr("Level -60 dB")));
    Arrange();

    connect(view_, &WaterfallView::PitchClicked, this, &ListenStrip::PitchPinned);
    connect(auto_, &QPushButton::clicked, this, &ListenStrip::AutoPitch);
    Clear();
}

void ListenStrip::SetUpright(bool upright)
{
    if (upright == upright_)
        return;
    upright_ = upright;
    Arrange();
}

void ListenStrip::Arrange()
{
    for (QWidget* widget : {static_cast<QWidget*>(view_), static_cast<QWidget*>(pitch_), static_cast<QWidget*>(wpm_),
                            static_cast<QWidget*>(snr_), static_cast<QWidget*>(auto_)})
        layout_->removeWidget(widget);
    layout_->removeItem(levelRow_);
    for (int column = 0; column < 2; ++column)
        layout_->setColumnStretch(column, 0);
    // The waterfall is as high as the spectrum has rows, with room for its
    // scroll bar: a fixed height, so that the window can be sized before
    // it is drawn.
    constexpr int WaterfallHeight = listen::SpectrumColumn::Rows + 24;
    if (upright_) {
        // Beside the client area: the waterfall across the strip's width,
        // the figures under it in two columns.
        view_->setFixedHeight(WaterfallHeight);
        layout_->addWidget(view_, 0, 0, 1, 2);
        layout_->addLayout(levelRow_, 1, 0, 1, 2);
        layout_->addWidget(pitch_, 2, 0);
        layout_->addWidget(wpm_, 2, 1);
        layout_->addWidget(snr_, 3, 0);
        layout_->addWidget(auto_, 3, 1);
        layout_->setColumnStretch(0, 1);
        layout_->setColumnStretch(1, 1);
    } else {
        // Under the client area: the waterfall, its figures in a column at the right.
        view_->setFixedHeight(WaterfallHeight);
        layout_->addWidget(view_, 0, 0, 5, 1);
        layout_->addLayout(levelRow_, 0, 1);
        layout_->addWidget(pitch_, 1, 1);
        layout_->addWidget(wpm_, 2, 1);
        layout_->addWidget(snr_, 3, 1);
        layout_->addWidget(auto_, 4, 1);
        layout_->setColumnStretch(0, 1);
    }
    layout_->invalidate();
    setFixedHeight(layout_->totalSizeHint().height());
}

void ListenStrip::Clear()
{
    view_->Clear();
    ShowLevel(-60);
    pitch_->setText(tr("Pitch -"));
    wpm_->setText(tr("Speed -"));
    snr_->setText(tr("SNR -"));
}

void ListenStrip::ShowLevel(int db)
{
    level_->setValue(db);
    levelText_->setText(tr("Level %1 dB").arg(db));
}

void ListenStrip::SetPinned(std::optional<double> hz)
{
    pinned_ = hz;
    view_->SetPinned(hz);
    auto_->setEnabled(hz.has_value());
    if (hz)
        pitch_->setText(tr("Pitch %1 Hz (pinned)").arg(std::lround(*hz)));
}

void ListenStrip::Show(const listen::DecodeUpdate& update)
{
    view_->Add(update.Columns);
    // The decoder pins the tone nearest the click: the line shows where.
    if (update.PitchPinned && pinned_)
        view_->SetPinned(update.PitchHz);
    ShowLevel(int(std::clamp(std::lround(update.LevelDb), -60L, 0L)));
    if (update.PitchHz > 0)
        pitch_->setText(update.PitchPinned ? tr("Pitch %1 Hz (pinned)").arg(std::lround(update.PitchHz))
                                           : tr("Pitch %1 Hz").arg(std::lround(update.PitchHz)));
    wpm_->setText(update.Wpm > 0 ? tr("Speed %1 WPM").arg(update.Wpm, 0, 'f', 1) : tr("Speed -"));
    snr_->setText(update.Wpm > 0 ? tr("SNR %1 dB").arg(update.SnrDb, 0, 'f', 1) : tr("SNR -"));
}

}  // namespace qire
