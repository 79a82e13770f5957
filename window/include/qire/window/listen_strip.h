// The strip under the window's client area while audio is decoded: the
// waterfall, a level meter, and what the decoder follows (pitch, speed,
// SNR). A click on the waterfall pins the pitch; the Auto button lets the
// decoder find the tone itself again. Beside the client area (a screen too
// short for it underneath) the strip stands upright: the figures go under
// the waterfall.
#pragma once

#include "qire/listen/decode_update.h"

#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
QT_END_NAMESPACE

namespace qire {

class WaterfallView;

class ListenStrip : public QWidget {
    Q_OBJECT

public:
    explicit ListenStrip(QWidget* parent = nullptr);

    // A new recording or listening begins: the waterfall and the figures empty.
    void Clear();
    void Show(const listen::DecodeUpdate& update);
    void SetPinned(std::optional<double> hz);
    // Figures under the waterfall (beside the client area) or beside it (under it).
    void SetUpright(bool upright);
    bool Upright() const { return upright_; }

    WaterfallView& Waterfall() const { return *view_; }

signals:
    void PitchPinned(double hz);
    void AutoPitch();

private:
    void ShowLevel(int db);
    // Places the waterfall and the figures for the strip's orientation.
    void Arrange();

    WaterfallView* view_;
    QProgressBar* level_;
    QLabel* pitch_;
    QLabel* wpm_;
    QLabel* snr_;
    QLabel* levelText_;
    QPushButton* auto_;
    QGridLayout* layout_ = nullptr;
    QHBoxLayout* levelRow_ = nullptr;
    std::optional<double> pinned_;
    bool upright_ = false;
};

}  // namespace qire
