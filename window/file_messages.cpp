/*
 * Turns the result codes of file, report and recording work into translated sentences for the
 * user. An empty string means there is nothing to report. ReportMessage passes a failed write on
 * to FileMessage, so both word it alike; RecordingMessage has its own error type, picks the reason
 * first and then puts it into one common sentence.
 */
#include "qire/window/file_messages.h"

#include "qire/loading/report_writing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace qire {
namespace {

QString Tr(const char* text)
{
    // The texts here are looked up under this one context; if it changes, existing translations
    // are no longer found.
    return QCoreApplication::translate("qire::FileMessage", text);
}

QString Reason(int error)
{
    // This code gets its own words, because strerror explains only the system's error numbers.
    if (error == NotRegularFile)
        return Tr("not a regular file");
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString NativePath(const std::string& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

QString FileMessage(const FileResult& result)
{
    const QString path = NativePath(result.Path);
    // This code and NotText are tested before the failed step, so they win whatever step is set,
    // and their numbers never reach strerror.
    if (result.Error == LineTooLong)
        return Tr("Cannot read %1: line %2 is longer than 64 MiB").arg(path).arg(result.Line);
    if (result.Error == NotText)
        return Tr("Cannot read %1: it does not look like text (many NUL bytes, no byte-order mark)").arg(path);
    switch (result.Failed) {
    case FileResult::Step::None:
        return {};
    case FileResult::Step::Open:
        return Tr("Cannot open %1: %2").arg(path, Reason(result.Error));
    case FileResult::Step::Read:
        return Tr("Cannot read %1: %2").arg(path, Reason(result.Error));
    case FileResult::Step::Write:
        // Write goes on below the switch, where it has three outcomes: a failed encoding, an empty
        // name, or the reason for the error number.
        break;
    }
    if (result.Error == ContentNotEncoded)
        return Tr("Cannot save %1: the picture could not be encoded").arg(path);
    if (result.Path.empty())
        return Tr("Cannot write a file without a name");
    return Tr("Cannot write %1: %2").arg(path, Reason(result.Error));
}

QString ReportMessage(const ReportResult& result)
{
    switch (result.Done) {
    case ReportResult::Outcome::Written:
        return {};
    case ReportResult::Outcome::Failed:
        // The path comes from Failure here, not from result.Path as in the two cases below.
        return FileMessage(result.Failure);
    case ReportResult::Outcome::NotOurs:
        return Tr("No report written: %1 is not a report of this program").arg(NativePath(result.Path));
    case ReportResult::Outcome::ReadOnly:
        return Tr("No report written: %1 is read-only").arg(NativePath(result.Path));
    }
    return {};
}

QString RecordingMessage(const QString& path, audio::ReadError error)
{
    QString why;
    // There is no default case, so a compiler can warn when a new ReadError has no text here.
    switch (error) {
    case audio::ReadError::None:
        return {};
    case audio::ReadError::CannotOpen:
        // The decoder could not open it; the file itself may still be readable.
        why = QFileInfo(path).isReadable() ? Tr("it is damaged or not in a format that can be read")
                                           : Tr("it cannot be opened");
        break;
    case audio::ReadError::Empty:
        why = Tr("the recording holds no sound");
        break;
    case audio::ReadError::NotAudio:
        why = Tr("not a recording that can be read (WAV, FLAC, Ogg Vorbis or Opus, MP3)");
        break;
    case audio::ReadError::BadHeader:
        why = Tr("the recording's header is not valid");
        break;
    case audio::ReadError::UnsupportedRate:
        why = Tr("the recording's sample rate is outside 4 to 384 kHz");
        break;
    case audio::ReadError::NeedsTwoChannels:
        why = Tr("I/Q needs a recording with two channels");
        break;
    case audio::ReadError::Truncated:
        why = Tr("the recording ends early (truncated); what was there was decoded");
        break;
    case audio::ReadError::DecodeFailed:
        why = Tr("the recording is damaged; what came before was decoded");
        break;
    }
    return Tr("Cannot read %1: %2").arg(path, why);
}

}  // namespace qire
