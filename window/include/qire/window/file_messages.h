// The sentences the window shows about files: built here, where they are
// shown, from the result that the readers and writers return, with tr() and
// the path in the platform's own separators.
#pragma once

#include "qire/audio/recording_reader.h"
#include "qire/files/file_result.h"

#include <QString>

namespace qire {

struct ReportResult;

// "Cannot open PATH: reason", "Cannot read ...", "Cannot write ...",
// "Cannot save PATH: the picture could not be encoded"; empty for success.
QString FileMessage(const FileResult& result);

// Why a report was not written: "Cannot write PATH: reason", "No report
// written: PATH is not a report of this program" or "... is read-only";
// empty when it was written.
QString ReportMessage(const ReportResult& result);

// "Cannot read PATH: reason" for a recording that cannot be decoded.
QString RecordingMessage(const QString& path, audio::ReadError error);

// A path as the user should read it.
QString NativePath(const std::string& path);

}  // namespace qire
