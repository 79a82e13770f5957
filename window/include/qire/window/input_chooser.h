// The Listen action's question: which sound input to listen to. The inputs
// come from Qt Multimedia; the last choice is remembered between runs in
// the user's settings (QSettings, not conf.ini) and offered first.
#pragma once

#include <QAudioDevice>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

// The settings key of the remembered input (the device's id).
inline constexpr char ListenInputKey[] = "listen/input";

// The input remembered from the last run, when it is still there; else the
// system's default input.
QAudioDevice RememberedInput();
// Remembers `device` for the next run.
void RememberInput(const QAudioDevice& device);

// Asks the user; nullopt when cancelled or when there is no input at all.
std::optional<QAudioDevice> ChooseInput(QWidget* parent);

}  // namespace qire
