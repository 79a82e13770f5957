/*
 * A dialog for the settings that govern sharing frames, with a view of the queue. Load fills the
 * widgets from the stored settings, Shown reads them back into a settings value, and Save checks
 * that value, stores it and restarts sharing through the keeper. Edits stay in the widgets until
 * Save succeeds. ShowCounts takes the queue's state from the keeper and also runs whenever the
 * keeper reports a change.
 */
#include "qire/window/sharing_panel.h"

#include "qire/sharing/sids_sender.h"
#include "qire/window/archive_keeper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qire {

// Creates the widgets first, then the layouts and connections, and calls Load last, since that
// writes into nearly all of them. The panel is their Qt ancestor and deletes them. The keeper is
// held by reference and must outlive the panel.
SharingPanel::SharingPanel(ArchiveKeeper& keeper, QWidget* parent) : QDialog(parent), keeper_(keeper)
{
    setObjectName(QStringLiteral("SharingPanel"));
    setWindowTitle(tr("Sharing"));

    enabled_ = new QCheckBox(tr("&Share frames with the satellite's team (SiDS)"), this);
    enabled_->setObjectName(QStringLiteral("SharingEnabled"));
    callsign_ = new QLineEdit(this);
    callsign_->setObjectName(QStringLiteral("SharingCallsign"));
    callsign_->setMaxLength(32);
    latitude_ = new QDoubleSpinBox(this);
    latitude_->setObjectName(QStringLiteral("SharingLatitude"));
    latitude_->setRange(-90.0, 90.0);
    longitude_ = new QDoubleSpinBox(this);
    longitude_->setObjectName(QStringLiteral("SharingLongitude"));
    longitude_->setRange(-180.0, 180.0);
    for (QDoubleSpinBox* box : {latitude_, longitude_}) {
        box->setDecimals(4);
        box->setSuffix(QStringLiteral(" °"));
    }
    latitude_->setToolTip(tr("Degrees, north positive"));
    longitude_->setToolTip(tr("Degrees, east positive"));
    noradId_ = new QSpinBox(this);
    noradId_->setObjectName(QStringLiteral("SharingNoradId"));
    noradId_->setRange(0, 999999999);
    // The special text stands for the minimum, 0, which Save refuses while sharing is ticked.
    noradId_->setSpecialValueText(tr("not set"));
    server_ = new QLineEdit(this);
    server_->setObjectName(QStringLiteral("SharingServer"));
    // An empty field shows the default address in grey, and Shown uses that same address for an
    // empty field.
    server_->setPlaceholderText(QString::fromLatin1(sharing::DefaultServer));
    // Wide enough for the default address to be read whole.
    server_->setMinimumWidth(server_->fontMetrics().horizontalAdvance(server_->placeholderText()) + 24);
    partial_ = new QCheckBox(tr("Share &partial frames too"), this);
    partial_->setObjectName(QStringLiteral("SharingPartial"));
    partial_->setToolTip(tr("Frames with some fields unknown (\"?\") are sent as they were heard"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("SharingProblem"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->hide();

    auto* form = new QFormLayout;
    form->addRow(enabled_);
    form->addRow(tr("&Callsign"), callsign_);
    form->addRow(tr("L&atitude"), latitude_);
    form->addRow(tr("L&ongitude"), longitude_);
    form->addRow(tr("Satellite's &catalogue number"), noradId_);
    form->addRow(tr("Se&rver"), server_);
    form->addRow(partial_);

    auto* queue = new QGroupBox(tr("Queue"), this);
    counts_ = new QLabel(queue);
    counts_->setObjectName(QStringLiteral("SharingCounts"));
    lastAnswer_ = new QLabel(queue);
    lastAnswer_->setObjectName(QStringLiteral("SharingLastProblem"));
    lastAnswer_->setWordWrap(true);
    auto* queueLayout = new QVBoxLayout(queue);
    queueLayout->addWidget(counts_);
    queueLayout->addWidget(lastAnswer_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    // A refused Save leaves the dialog open with the problem on view. Close goes to reject and
    // stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The form was made without a parent; adding it here hands it to the panel's layout.
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(queue);
    layout->addWidget(buttons);

    connect(&keeper_, &ArchiveKeeper::SharingChanged, this, &SharingPanel::ShowCounts);
    Load();
}

// Replaces what the widgets show with the stored settings, dropping unsaved edits and any problem
// on view. The number boxes limit values to their ranges and round the coordinates to four
// decimals, so 12.345678 becomes 12.3457 and would be saved so.
void SharingPanel::Load()
{
    QSettings settings = sharing::UserSettings();
    const sharing::ShareSettings share = sharing::ReadShareSettings(settings);
    enabled_->setChecked(share.Enabled);
    callsign_->setText(share.Callsign);
    latitude_->setValue(share.Latitude);
    longitude_->setValue(share.Longitude);
    noradId_->setValue(share.NoradId);
    server_->setText(share.Server.toString());
    partial_->setChecked(share.Partial);
    problem_->hide();
    ShowCounts();
}

// Collects the widgets' contents without checking or storing them. The callsign is trimmed and put
// in capitals: " ab1cd " gives "AB1CD".
sharing::ShareSettings SharingPanel::Shown() const
{
    sharing::ShareSettings share;
    share.Enabled = enabled_->isChecked();
    share.Callsign = callsign_->text().trimmed().toUpper();
    share.Latitude = latitude_->value();
    share.Longitude = longitude_->value();
    share.NoradId = noradId_->value();
    const QString server = server_->text().trimmed();
    // Strict parsing leaves a malformed address invalid, for Save to refuse, where Qt's tolerant
    // mode would try to mend it.
    share.Server = QUrl(server.isEmpty() ? QString::fromLatin1(sharing::DefaultServer) : server, QUrl::StrictMode);
    share.Partial = partial_->isChecked();
    return share;
}

// Checks, then stores; on a problem it returns false with nothing written and sharing left as it
// was. The checks form a chain, so the first problem found is the one shown. Callsign and
// catalogue number matter only with sharing ticked, but the server is checked either way. An
// address without a scheme, such as "example.org", fails the scheme test.
bool SharingPanel::Save()
{
    const sharing::ShareSettings share = Shown();
    const QString scheme = share.Server.scheme();
    QString problem;
    if (share.Enabled && share.Callsign.isEmpty())
        problem = tr("Sharing needs your callsign.");
    else if (share.Enabled && share.NoradId <= 0)
        problem = tr("Sharing needs the satellite's catalogue number.");
    else if (!share.Server.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
             share.Server.host().isEmpty())
        problem = tr("The server must be an http or https address, such as %1.")
                      .arg(QString::fromLatin1(sharing::DefaultServer));
    // Runs on success too, where the empty text hides a problem left by an earlier try.
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        return false;
    QSettings settings = sharing::UserSettings();
    sharing::WriteShareSettings(settings, share);
    // The settings are written out before the restart, so that anything reading them from then on
    // finds the new values.
    settings.sync();
    keeper_.RestartSharing();
    ShowCounts();
    return true;
}

void SharingPanel::ShowCounts()
{
    // There may be no archive; a default set of counts then stands in.
    const archive::Archive* kept = keeper_.Archive();
    const archive::ShareCounts counts = kept ? kept->CountShares() : archive::ShareCounts{};
    // On or off follows whether the keeper has a sender, not the tick box, so ticking alone
    // changes nothing here.
    const QString state = keeper_.Sender() ? tr("Sharing is on.") : tr("Sharing is off.");
    counts_->setText(tr("%1 %2 queued, %3 sent, %4 failed.").arg(state).arg(counts.Queued).arg(counts.Sent).arg(counts.Failed));
    const QString last = keeper_.Sender() ? keeper_.Sender()->LastProblem() : QString();
    lastAnswer_->setText(last.isEmpty() ? QString() : tr("Last problem: %1").arg(last));
    lastAnswer_->setVisible(!last.isEmpty());
}

}  // namespace qire
