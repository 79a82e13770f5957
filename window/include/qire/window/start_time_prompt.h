// The question a recording opened in the window asks when neither its
// metadata nor its file name says when it started: a date and time in UTC,
// or "Unknown". Given, the frames get UTC times as qire-decode's --start
// gives them; unknown, they keep seconds into the recording and no UTC time.
#pragma once

#include "qire/telemetry/utc_time.h"

#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace qire {

// Asks when the recording at `path` (`seconds` long) started, offering when
// its file was last written less its length (a recorder writes to its file
// until the recording ends); the user sees it and may change it. Nothing
// when the user answers "Unknown" or closes the dialog.
std::optional<UtcMs> AskRecordingStart(QWidget* parent, const QString& path, double seconds);

}  // namespace qire
