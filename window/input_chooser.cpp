#include "qire/window/input_chooser.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMediaDevices>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>

namespace qire {
namespace {

QSettings UserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("qire"), QStringLiteral("qire"));
}

}  // namespace

QAudioDevice RememberedInput()
{
    const QByteArray id = UserSettings().value(QLatin1String(ListenInputKey)).toByteArray();
    for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id() == id)
            return device;
    return QMediaDevices::defaultAudioInput();
}

void RememberInput(const QAudioDevice& device)
{
    QSettings settings = UserSettings();
    settings.setValue(QLatin1String(ListenInputKey), device.id());
}

std::optional<QAudioDevice> ChooseInput(QWidget* parent)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty()) {
        QMessageBox::warning(parent, parent->window()->windowTitle(),
                             QObject::tr("There is no sound input to listen to."));
        return std::nullopt;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InputChooser"));
    dialog.setWindowTitle(QObject::tr("Listen"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Listen to the receiver's audio on:"), &dialog));
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QStringLiteral("InputList"));
    const QByteArray remembered = RememberedInput().id();
    for (const QAudioDevice& device : inputs) {
        list->addItem(device.description(), device.id());
        if (device.id() == remembered)
            list->setCurrentIndex(list->count() - 1);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QAudioDevice chosen = inputs.at(list->currentIndex());
    RememberInput(chosen);
    return chosen;
}

}  // namespace qire
