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

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addWidget(view_, 0, 0, 5, 1);
    auto* levelRow = new QHBoxLayout;
    levelRow->setSpacing(4);
    levelRow->addWidget(levelText_);
    levelRow->addWidget(level_, 1);
    layout->addLayout(levelRow, 0, 1);
    layout->addWidget(pitch_, 1, 1);
    layout->addWidget(wpm_, 2, 1);
    layout->addWidget(snr_, 3, 1);
    layout->addWidget(auto_, 4, 1);
    layout->setColumnStretch(0, 1);
    level_->setFixedWidth(80);
    levelText_->setMinimumWidth(levelText_->fontMetrics().horizontalAdvance(tr("Level -60 dB")));
    // A fixed height, so that the window can be sized before it is drawn:
    // room for a pixel per row of the spectrum and the scroll bar.
    setFixedHeight(listen::SpectrumColumn::Rows + 28);

    connect(view_, &WaterfallView::PitchClicked, this, &ListenStrip::PitchPinned);
    connect(auto_, &QPushButton::clicked, this, &ListenStrip::AutoPitch);
    Clear();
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
