#include "qire/window/file_messages.h"

#include "qire/loading/report_writing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstring>

namespace qire {
namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("qire::FileMessage", text);
}

QString Reason(int error)
{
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
        return FileMessage(result.Failure);
    case ReportResult::Outcome::NotOurs:
        return Tr("No report written: %1 is not a report of this program").arg(NativePath(result.Path));
    case ReportResult::Outcome::ReadOnly:
        return Tr("No report written: %1 is read-only").arg(NativePath(result.Path));
    }
    return {};
}

}  // namespace qire
