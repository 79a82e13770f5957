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
    QMediaDevices devices;
    QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const QString title = parent->window()->windowTitle();
    if (inputs.isEmpty()) {
        QMessageBox::warning(parent, title, QObject::tr("There is no sound input to listen to."));
        return std::nullopt;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InputChooser"));
    dialog.setWindowTitle(QObject::tr("Listen"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QObject::tr("Listen to the receiver's audio on:"), &dialog));
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QStringLiteral("InputList"));
    // The list shows the inputs there are now: one that goes away (a USB
    // interface unplugged) leaves it at once. Qt learns of inputs from the
    // sound server itself, so when the server stops its inputs stay
    // listed; choosing one then fails to start with "Cannot listen to
    // ...: the input cannot be opened" and the window stays as it was.
    auto fill = [&] {
        const QByteArray current = list->count() > 0 ? list->currentData().toByteArray() : RememberedInput().id();
        inputs = QMediaDevices::audioInputs();
        list->clear();
        for (const QAudioDevice& device : inputs) {
            list->addItem(device.description(), device.id());
            if (device.id() == current)
                list->setCurrentIndex(list->count() - 1);
        }
    };
    fill();
    QObject::connect(&devices, &QMediaDevices::audioInputsChanged, &dialog, fill);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Asked again as the dialog closes: the input chosen must still be there.
    const QByteArray id = list->currentData().toByteArray();
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (device.id() == id) {
            RememberInput(device);
            return device;
        }
    }
    QMessageBox::warning(parent, title,
                         list->count() == 0
                             ? QObject::tr("There is no sound input to listen to.")
                             : QObject::tr("The sound input \"%1\" is no longer there.").arg(list->currentText()));
    return std::nullopt;
}

}  // namespace qire
