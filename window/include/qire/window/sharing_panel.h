// File > Sharing: the settings of sharing frames with the satellite's team
// (SiDS) and a small panel of the queue: how many frames wait, were sent or
// were refused, and the last problem. Sharing stays off until the user ticks
// it; only then do the callsign and the position leave the machine. Saved
// settings take effect at once.
#pragma once

#include "qire/sharing/share_settings.h"

#include <QDialog>

QT_BEGIN_NAMESPACE
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
QT_END_NAMESPACE

namespace qire {

class ArchiveKeeper;

class SharingPanel : public QDialog {
    Q_OBJECT
public:
    SharingPanel(ArchiveKeeper& keeper, QWidget* parent = nullptr);

    // Fills the fields from the user's settings and the counts from the queue.
    void Load();
    // The settings as the fields hold them.
    sharing::ShareSettings Shown() const;
    // Saves the fields and starts (or stops) sharing with them; false, with
    // the reason shown, when sharing is ticked and something it needs is missing.
    bool Save();
    // The queue's counts and the last problem, as they are now.
    void ShowCounts();

private:
    ArchiveKeeper& keeper_;
    QCheckBox* enabled_;
    QLineEdit* callsign_;
    QDoubleSpinBox* latitude_;
    QDoubleSpinBox* longitude_;
    QSpinBox* noradId_;
    QLineEdit* server_;
    QCheckBox* partial_;
    QLabel* problem_;  // why the settings were not saved
    QLabel* counts_;
    QLabel* lastAnswer_;
};

}  // namespace qire
